#include "platform/posix/process/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    std::string line;
    Arguments arguments;
  };
  const Case cases[] = {
      {"", {""}},
      {"prog", {"prog"}},
      {" a", {"", "a"}},
      {"prog a  b\t\tc  ", {"prog", "a", "b", "c"}},
      // The program name: quotes group, backslashes are plain.
      {"\"C:\\Program Files\\app.exe\" a", {"C:\\Program Files\\app.exe", "a"}},
      {"C:\\dir\\\"x y\"z a", {"C:\\dir\\x yz", "a"}},
      {"\"a\\\" b", {"a\\", "b"}},
      // Backslashes count only before a quote.
      {"p a\\\\b", {"p", "a\\\\b"}},
      {"p a\\\"b", {"p", "a\"b"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},
      {"p a\\\\\\\\\"b c\"", {"p", "a\\\\b c"}},
      {"p a\\", {"p", "a\\"}},
      // Quotes.
      {"p \"\"", {"p", ""}},
      {"p \"\" \"\"", {"p", "", ""}},
      {"p a\"b\"c", {"p", "abc"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"a\"\"b c\"", {"p", "a\"b c"}},
      {"p x\"\"y", {"p", "xy"}},
      {"p \"a b", {"p", "a b"}},
      {"p \"a\tb\"", {"p", "a\tb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.arguments, SplitCommandLine(c.line));
  }
}

TEST(CommandLine, JoinedArgumentsSplitBackUnchanged) {
  const Arguments lists[] = {
      {"prog"},
      {"C:\\Program Files\\app.exe", "a b", ""},
      {"p", "ends\\", "ends with blank\\", "\"quoted\"", "a\\\"b", "\\\\"},
      {"p", "\t", "x\"\"y", "caf\xE9"},
  };
  for (const Arguments& arguments : lists) {
    const std::string line = JoinCommandLine(arguments);
    SCOPED_TRACE(line);
    EXPECT_EQ(arguments, SplitCommandLine(line));
  }
  EXPECT_EQ("prog a \"b c\" \"\"", JoinCommandLine({"prog", "a", "b c", ""}));
}

TEST(CommandLine, TailAfterTheProgramName) {
  struct Case {
    std::string line;
    std::string tail;
  };
  const Case cases[] = {
      {"prog a b", "a b"},
      {"\"C:\\x y\\p.exe\"  a  \"b\"  ", "a  \"b\"  "},
      {"prog", ""},
      {"prog   ", ""},
      {"prog\t \tx", "x"},
      {"C:\\x\" \"y z", "z"},
      {"C:\\dir with blank\\p.exe -x", "with blank\\p.exe -x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.tail, CommandLineTail(c.line));
  }
}

class RecordedLine : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv(kCommandLineVariable); }
  void Record(Arguments arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    RecordArguments(static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(RecordedLine, TheStartersLineWhenItMatchesTheArguments) {
  setenv(kCommandLineVariable, "p   a  \"b c\"  ", 1);
  Record({"p", "a", "b c"});
  EXPECT_EQ("p   a  \"b c\"  ", RecordedCommandLine());
  EXPECT_EQ((Arguments{"p", "a", "b c"}), RecordedArguments());
  EXPECT_EQ(nullptr, std::getenv(kCommandLineVariable));
}

TEST_F(RecordedLine, TheArgumentsJoinedOtherwise) {
  setenv(kCommandLineVariable, "p a", 1);  // left for another program
  Record({"p", "b c"});
  EXPECT_EQ("p \"b c\"", RecordedCommandLine());
  EXPECT_EQ(nullptr, std::getenv(kCommandLineVariable));
  Record({"p", "x"});
  EXPECT_EQ("p x", RecordedCommandLine());
}

}  // namespace
}  // namespace platform
