#include "deltaeng/format/entry_path.h"

#include <gtest/gtest.h>

namespace deltaeng {
namespace {

TEST(EntryPath, RefusesEveryPathLeadingOutside) {
  const struct {
    const char* path;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"Game.exe", ""},
      {"Data\\Maps\\level 1.map", ""},
      {"Data/Maps/x.map", ""},
      {".hidden", ""},
      {"a..b", ""},
      {"", "empty"},
      {"\\Windows\\win.ini", "absolute"},
      {"/etc/passwd", "absolute"},
      {"C:\\boot.ini", "drive"},
      {"C:boot.ini", "drive"},
      {"file.txt:stream", "stream"},
      {"..", "outside"},
      {"..\\x", "outside"},
      {"Data\\..\\..\\x", "outside"},
      {"Data/../../x", "outside"},
      {".\\x", "outside"},
      {"Data\\\\x", "empty name"},
      {"Data\\", "empty name"},
      {".. \\x", "dot or a space"},
      {"...\\x", "dot or a space"},
      {"x.", "dot or a space"},
      {"a\x01" "b", "character"},
      {"a?b", "character"},
      {"a<b", "character"},
  };
  for (const auto& c : cases) {
    const std::string reason = UnsafePathReason(c.path);
    if (*c.reason == '\0')
      EXPECT_EQ(reason, "") << c.path;
    else
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
  }
}

TEST(EntryPath, JoinsBelowTheFolder) {
  EXPECT_EQ(InstallPath("C:\\Game", "Data/x.map"), "C:\\Game\\Data\\x.map");
  EXPECT_EQ(InstallPath("C:\\Game\\", "x"), "C:\\Game\\x");
  EXPECT_EQ(PathKey("Data/Maps\\X.MAP"), "data\\maps\\x.map");
}

}  // namespace
}  // namespace deltaeng
