// Starting programs as the programs rely on it, checked against the backend
// of the build: CreateProcessA on Windows, the stand-in's start on Linux.
// The children are the two small programs beside this test (a console one
// that records its arguments as its C runtime split them, a window-system
// one that records the command-line text its entry got), copied into a
// sandbox under the names each test needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/conformance/process_child_output.h"
#include "platform/conformance/sandbox.h"
#include "platform/last_error.h"

namespace platform {
namespace {

void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv((std::string(name) + "=" + value).c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::vector<std::string> Split(const std::string& record) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = record.find('\0', start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(record.substr(start, end - start));
  }
  return parts;
}

class ProcessConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("dir with blank");
    SetVariable(kChildOutputVariable, box_.Path("output"));
    SetVariable(kChildExitVariable, "0");
  }

  // Copies one of the child programs into the sandbox as |name|.
  std::string Place(const char* child, const std::string& name) {
    const std::string path = box_.Path(name);
    EXPECT_TRUE(BackendFiles().CopyFile(CurrentFolder() + "\\" + child, path, false))
        << path << ": " << GetLastError();
    return path;
  }
  std::string PlaceConsoleChild(const std::string& name) {
    return Place(PROCESS_CHILD, name);
  }
  std::string PlaceGuiChild(const std::string& name) {
    return Place(PROCESS_GUI_CHILD, name);
  }

  // Runs |program| with |command_line|; false when it did not start.
  bool Run(const std::string& program, const std::string& command_line,
           uint32_t* exit_code = nullptr) {
    uint32_t code = 0xDEADu;
    const bool started = BackendPrograms().RunAndWait(program, command_line, &code);
    if (exit_code != nullptr) *exit_code = code;
    return started;
  }

  std::string Output() { return box_.ReadText("output"); }
  std::vector<std::string> Arguments() { return Split(Output()); }

  Sandbox box_;
};

TEST_F(ProcessConformance, ProgramPathWithBlankAndExitCode) {
  const std::string program = PlaceConsoleChild("dir with blank\\child.exe");
  SetVariable(kChildExitVariable, "7");
  uint32_t exit_code = 0;
  ASSERT_TRUE(Run(program, "\"" + program + "\" first \"second one\"",
                  &exit_code))
      << GetLastError();
  EXPECT_EQ(7u, exit_code);
  EXPECT_EQ((std::vector<std::string>{program, "first", "second one"}),
            Arguments());
}

TEST_F(ProcessConformance, UnquotedProgramPathWithBlankSplitsAtTheBlank) {
  // As the script command starts a program: its path unquoted, a blank, and
  // the arguments.
  const std::string program = PlaceConsoleChild("dir with blank\\child.exe");
  ASSERT_TRUE(Run(program, program + " -x")) << GetLastError();
  const size_t blank = program.find(' ');
  EXPECT_EQ((std::vector<std::string>{program.substr(0, blank), "with",
                                      "blank\\child.exe", "-x"}),
            Arguments());
}

TEST_F(ProcessConformance, ChildGetsTheExactCommandLine) {
  const std::string program = PlaceGuiChild("dir with blank\\window.exe");
  struct Case {
    std::string line;
    std::string text;  // what the window program's entry gets
  };
  const Case cases[] = {
      {"\"" + program + "\"  a  \"b c\"  ", "a  \"b c\"  "},
      {program + " tail", "with blank\\window.exe tail"},
      {"\"" + program + "\"", ""},
      {"name\t\t x\\\"y\\\\\"z\"", "x\\\"y\\\\\"z\""},
      {"name caf\xE9 \x80", "caf\xE9 \x80"},  // ANSI text kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Run(program, c.line)) << GetLastError();
    EXPECT_EQ(c.text, Output());
  }
}

TEST_F(ProcessConformance, ArgumentsSplitByTheWindowsRules) {
  const std::string program = PlaceConsoleChild("child.exe");
  struct Case {
    std::string tail;  // after the program name and a blank
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"a\\\\b \"c d\"", {"a\\\\b", "c d"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"\"", {""}},
      {"x\"\"y", {"xy"}},
      {"\"C:\\Program Files\\\" next", {"C:\\Program Files\" next"}},
      {"  spaced\t\ttabs  ", {"spaced", "tabs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ASSERT_TRUE(Run(program, "child " + c.tail)) << GetLastError();
    std::vector<std::string> expected = {"child"};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(expected, Arguments());
  }
}

TEST_F(ProcessConformance, ExtensionsAreTriedInOrder) {
  // The console child records arguments, the window child its text: the
  // output tells which of them ran.
  const std::string bare = box_.Path("dir with blank\\prog");
  PlaceConsoleChild("dir with blank\\prog.com");
  PlaceGuiChild("dir with blank\\prog.exe");
  ASSERT_TRUE(Run(bare, "prog x")) << GetLastError();
  EXPECT_EQ((std::vector<std::string>{"prog", "x"}), Arguments()) << ".com first";

  ASSERT_TRUE(Run(bare + ".exe", "prog x")) << GetLastError();
  EXPECT_EQ("x", Output()) << "an extension given is taken";

  ASSERT_TRUE(BackendFiles().DeleteFile(bare + ".com"));
  ASSERT_TRUE(Run(bare, "prog y")) << GetLastError();
  EXPECT_EQ("y", Output()) << ".exe when there is no .com";
}

TEST_F(ProcessConformance, AFolderOfTheNameIsNoProgram) {
  // A folder "prog.com" is passed over for the file "prog.exe".
  box_.MakeFolder("prog.com");
  const std::string bare = box_.Path("prog");
  PlaceConsoleChild("prog.exe");
  ASSERT_TRUE(Run(bare, "prog z")) << GetLastError();
  EXPECT_EQ((std::vector<std::string>{"prog", "z"}), Arguments());
}

TEST_F(ProcessConformance, MissingProgramIs2AndMissingFolderIs3) {
  SetLastError(0);
  EXPECT_FALSE(Run(box_.Path("absent"), "absent"));
  EXPECT_EQ(kErrorFileNotFound, GetLastError());
  SetLastError(0);
  EXPECT_FALSE(Run(box_.Path("absent.exe"), "absent.exe"));
  EXPECT_EQ(kErrorFileNotFound, GetLastError());
  SetLastError(0);
  EXPECT_FALSE(Run(box_.Path("no folder\\child.exe"), "child.exe"));
  EXPECT_EQ(kErrorPathNotFound, GetLastError());
}

TEST_F(ProcessConformance, ExitCodes) {
  const std::string program = PlaceConsoleChild("child.exe");
  for (const char* code : {"0", "1", "255"}) {
    SCOPED_TRACE(code);
    SetVariable(kChildExitVariable, code);
    uint32_t exit_code = 0xDEADu;
    ASSERT_TRUE(Run(program, "child", &exit_code)) << GetLastError();
    EXPECT_EQ(static_cast<uint32_t>(std::atoi(code)), exit_code);
  }
}

#if defined(_WIN32)
// A Linux exit code has 8 bits (see the stand-in's test below).
TEST_F(ProcessConformance, Win32Only_ExitCodeKeeps32Bits) {
  const std::string program = PlaceConsoleChild("child.exe");
  SetVariable(kChildExitVariable, "-3");
  uint32_t exit_code = 0;
  ASSERT_TRUE(Run(program, "child", &exit_code)) << GetLastError();
  EXPECT_EQ(0xFFFFFFFDu, exit_code);
}
#else
TEST_F(ProcessConformance, StandInOnly_ExitCodeHasEightBits) {
  const std::string program = PlaceConsoleChild("child.exe");
  SetVariable(kChildExitVariable, "-3");
  uint32_t exit_code = 0;
  ASSERT_TRUE(Run(program, "child", &exit_code)) << GetLastError();
  EXPECT_EQ(253u, exit_code);
}

TEST_F(ProcessConformance, StandInOnly_ArgumentsArriveInUtf8) {
  // A Linux program gets the system's text; the entries hand the programs
  // ANSI text again (see ChildGetsTheExactCommandLine).
  const std::string program = PlaceConsoleChild("child.exe");
  ASSERT_TRUE(Run(program, "child caf\xE9 \x80")) << GetLastError();
  EXPECT_EQ((std::vector<std::string>{"child", "caf\xC3\xA9", "\xE2\x82\xAC"}),
            Arguments());
}

TEST_F(ProcessConformance, StandInOnly_BatchFileIsNotInterpreted) {
  // Windows would run it with its command interpreter; here it is a file
  // that the kernel cannot start.
  box_.WriteText("run.bat", "@echo off\r\n");
  SetLastError(0);
  EXPECT_FALSE(Run(box_.Path("run"), "run"));
  EXPECT_EQ(kErrorAccessDenied, GetLastError());
}
#endif

}  // namespace
}  // namespace platform
