// Shortcut resolution in a process that never initialised the component
// layer, as the programs run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/shell_link.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

TEST(ShellLinkConformance, WithoutComponentLayerNothingIsResolved) {
  const std::filesystem::path link =
      std::filesystem::temp_directory_path() /
      ("shell_link_" + std::to_string(std::random_device()()) + ".lnk");
  std::ofstream(link) << "not looked at";
  std::string target = "unchanged";
  EXPECT_EQ(kCoENotInitialized, ResolveShellLink(link.string(), &target));
  EXPECT_EQ(kCoENotInitialized,
            ResolveShellLink(link.string() + ".missing.lnk", &target));
  EXPECT_EQ("unchanged", target);
  std::filesystem::remove(link);
}

}  // namespace
}  // namespace platform
