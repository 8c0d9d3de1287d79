#include "platform/posix/registry/wine_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/posix/registry/fake_wine_server.h"

namespace platform {
namespace {

struct Layout {
  const char* label;
  std::string debian_name;  // empty: upstream Wine's folder
  bool in_tmpdir;           // Debian's Wine honours TMPDIR
};

class WineServer : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "prefix-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    prefix_ = pattern;
    if (GetParam().in_tmpdir) {
      std::filesystem::create_directory(prefix_ + "/tmp");
      setenv("TMPDIR", (prefix_ + "/tmp").c_str(), 1);
    }
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    std::filesystem::remove_all(prefix_);
  }

  std::string prefix_;
};

TEST_P(WineServer, RunningWhileItHoldsItsLock) {
  EXPECT_FALSE(WineServerRunning(prefix_));
  FakeWineServer server(prefix_, GetParam().debian_name);
  EXPECT_TRUE(WineServerRunning(prefix_));
  server.Stop();
  EXPECT_FALSE(WineServerRunning(prefix_));
  EXPECT_FALSE(WineServerRunning(prefix_ + "/missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WineServer,
    ::testing::Values(Layout{"Upstream", "", false},
                      Layout{"Debian", "wine-regtest", false},
                      Layout{"DebianInTmpdir", "wine-regtest", true}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace platform
