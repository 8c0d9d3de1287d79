#include "deltaeng/format/command_tail.h"

#include <gtest/gtest.h>

namespace deltaeng {
namespace {

TEST(CommandTail, ReadsNamesAndOptions) {
  const struct {
    const char* tail;
    const char* patch;
    const char* folder;
    bool yes, check;
  } cases[] = {
      {"", "patch", "", false, false},
      {" ", "patch", "", false, false},
      {" update.pat", "update.pat", "", false, false},
      {" update.pat C:\\Game", "update.pat", "C:\\Game", false, false},
      {" \"my patch.pat\" \"C:\\Program Files\\Game\\\" -YES", "my patch.pat",
       "C:\\Program Files\\Game\\", true, false},
      {"\t- -check", "-", "", false, true},
  };
  for (const auto& c : cases) {
    EngineOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandTail(c.tail, &options, &error)) << c.tail << ": " << error;
    EXPECT_EQ(options.patch, c.patch) << c.tail;
    EXPECT_EQ(options.folder, c.folder) << c.tail;
    EXPECT_EQ(options.yes, c.yes) << c.tail;
    EXPECT_EQ(options.check, c.check) << c.tail;
  }
}

TEST(CommandTail, RefusesWhatItDoesNotKnow) {
  const struct {
    const char* tail;
    const char* error;
  } cases[] = {
      {" a b c", "more than a patch file and a folder: c"},
      {" -force", "unknown option -force"},
      {" \"a b", "a double quote is not closed"},
      {" \"\"", "an empty name"},
  };
  for (const auto& c : cases) {
    EngineOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandTail(c.tail, &options, &error)) << c.tail;
    EXPECT_EQ(error, c.error) << c.tail;
  }
}

}  // namespace
}  // namespace deltaeng
