#include "deltaeng/format/command_tail.h"

#include <gtest/gtest.h>

namespace deltaeng {
namespace {

TEST(CommandTail, ReadsNamesAndOptions) {
  const struct {
    const char* tail;
    std::vector<std::string> patches;
    const char* folder;
    bool yes, check;
  } cases[] = {
      {"", {"patch"}, "", false, false},
      {" ", {"patch"}, "", false, false},
      {" update.pat", {"update.pat"}, "", false, false},
      {" update.pat C:\\Game", {"update.pat"}, "C:\\Game", false, false},
      {" \"my patch.pat\" \"C:\\Program Files\\Game\\\" -YES", {"my patch.pat"},
       "C:\\Program Files\\Game\\", true, false},
      {"\t- -check", {"-"}, "", false, true},
      {" program.patch data.patch \"C:\\My Game\"", {"program.patch", "data.patch"},
       "C:\\My Game", false, false},
      {" -check a.patch - b.patch C:\\Game", {"a.patch", "-", "b.patch"}, "C:\\Game", false,
       true},
  };
  for (const auto& c : cases) {
    EngineOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandTail(c.tail, &options, &error)) << c.tail << ": " << error;
    EXPECT_EQ(options.patches, c.patches) << c.tail;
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
      {" - a - C:\\Game", "standard input (-) can hold only one of the patches"},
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
