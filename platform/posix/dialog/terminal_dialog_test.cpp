#include "platform/posix/dialog/terminal_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/last_error.h"

namespace platform {
namespace {

// A pipe whose write end is closed after |contents| went in.
class InputPipe {
 public:
  explicit InputPipe(const std::string& contents) {
    EXPECT_EQ(0, pipe(ends_));
    EXPECT_EQ(static_cast<ssize_t>(contents.size()),
              write(ends_[1], contents.data(), contents.size()));
    close(ends_[1]);
  }
  ~InputPipe() { close(ends_[0]); }
  int fd() const { return ends_[0]; }
  std::string Rest() const {
    std::string rest;
    char buffer[256];
    ssize_t n;
    while ((n = read(ends_[0], buffer, sizeof buffer)) > 0) rest.append(buffer, n);
    return rest;
  }

 private:
  int ends_[2];
};

// A pipe that collects what is written to it.
class OutputPipe {
 public:
  OutputPipe() { EXPECT_EQ(0, pipe(ends_)); }
  ~OutputPipe() {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  int fd() const { return ends_[1]; }
  std::string Take() {
    close(ends_[1]);
    ends_[1] = -1;
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(ends_[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  int ends_[2];
};

struct BoxCase {
  const char* label;
  uint32_t style;
  std::string input;
  std::string shown;
  int32_t answer;
};

TEST(TerminalDialog, ShowsKindCaptionTextAndTakesTheAnswer) {
  const BoxCase cases[] = {
      {"ok with warning", kMbOk | kMbIconWarning, "y\n",
       "[warning] Caption\nSome text\n", kIdOk},
      {"ok without icon", kMbOk, "", "[none] Caption\nSome text\n", kIdOk},
      {"ok with error", kMbOk | kMbIconError, "",
       "[error] Caption\nSome text\n", kIdOk},
      {"ok with information", kMbOk | kMbIconInformation, "",
       "[info] Caption\nSome text\n", kIdOk},
      {"y", kMbYesNo | kMbIconQuestion, "y\n",
       "[info] Caption\nSome text\n[y/n]? y\n", kIdYes},
      {"YES", kMbYesNo, "YES\n", "[none] Caption\nSome text\n[y/n]? YES\n",
       kIdYes},
      {"blanks and CR", kMbYesNo, " Yes \r\n",
       "[none] Caption\nSome text\n[y/n]?  Yes \r\n", kIdYes},
      {"yes at the end of input", kMbYesNo | kMbIconWarning, "yes",
       "[warning] Caption\nSome text\n[y/n]? yes\n", kIdYes},
      {"n", kMbYesNo, "n\n", "[none] Caption\nSome text\n[y/n]? n\n", kIdNo},
      {"yess", kMbYesNo, "yess\n", "[none] Caption\nSome text\n[y/n]? yess\n",
       kIdNo},
      {"y in a word", kMbYesNo, "y y\n",
       "[none] Caption\nSome text\n[y/n]? y y\n", kIdNo},
      {"empty line", kMbYesNo, "\n", "[none] Caption\nSome text\n[y/n]? \n",
       kIdNo},
      {"end of input", kMbYesNo, "", "[none] Caption\nSome text\n[y/n]? \n",
       kIdNo},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.label);
    InputPipe input(c.input);
    OutputPipe output;
    TerminalDialog dialog(input.fd(), output.fd());
    EXPECT_EQ(c.answer, dialog.MessageBox("Some text", "Caption", c.style));
    EXPECT_EQ(c.shown, output.Take());
  }
}

TEST(TerminalDialog, OkBoxLeavesTheInputUnread) {
  InputPipe input("y\nmore\n");
  OutputPipe output;
  EXPECT_EQ(kIdOk, TerminalDialog(input.fd(), output.fd())
                       .MessageBox("t", "c", kMbOk | kMbIconWarning));
  EXPECT_EQ("y\nmore\n", input.Rest());
}

TEST(TerminalDialog, EachYesNoBoxTakesOneLineAndNoMore) {
  InputPipe input("y\nno\nfor the next program\n");
  OutputPipe output;
  TerminalDialog dialog(input.fd(), output.fd());
  EXPECT_EQ(kIdYes, dialog.MessageBox("first", "1", kMbYesNo));
  EXPECT_EQ(kIdNo, dialog.MessageBox("second", "2", kMbYesNo));
  EXPECT_EQ("for the next program\n", input.Rest());
  EXPECT_EQ("[none] 1\nfirst\n[y/n]? y\n[none] 2\nsecond\n[y/n]? no\n",
            output.Take());
}

TEST(TerminalDialog, WithoutInputEveryAnswerIsNo) {
  OutputPipe output;
  EXPECT_EQ(kIdNo, TerminalDialog(-1, output.fd()).MessageBox("t", "c", kMbYesNo));
  EXPECT_EQ("[none] c\nt\n[y/n]? \n", output.Take());
}

TEST(TerminalDialog, TextsKeepTheirBytesAndLineBreaks) {
  InputPipe input("");
  OutputPipe output;
  const std::string text = "line one\nline two \xE9\xFC";
  EXPECT_EQ(kIdOk, TerminalDialog(input.fd(), output.fd())
                       .MessageBox(text, "Caption \xC4", kMbOk));
  EXPECT_EQ("[none] Caption \xC4\n" + text + "\n", output.Take());
}

TEST(TerminalDialog, TextsShowInTheEncodingOfATerminal) {
  const struct {
    const char* locale;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", "[none] Mise \xC3\xA0 jour\r\nActualizaci\xC3\xB3n\r\n"},
      {"C", "[none] Mise \xE0 jour\r\nActualizaci\xF3n\r\n"},
  };
  const char* saved = getenv("LC_ALL");
  const std::string saved_locale = saved != nullptr ? saved : "";
  for (const auto& c : cases) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(0, grantpt(terminal));
    ASSERT_EQ(0, unlockpt(terminal));
    const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(kIdOk, TerminalDialog(-1, screen).MessageBox(
                         "Actualizaci\xF3n", "Mise \xE0 jour", kMbOk));
    close(screen);
    std::string shown;
    char buffer[256];
    ssize_t n;
    while ((n = read(terminal, buffer, sizeof buffer)) > 0) shown.append(buffer, n);
    close(terminal);
    EXPECT_EQ(c.shown, shown) << c.locale;
  }
  if (saved != nullptr)
    setenv("LC_ALL", saved_locale.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST(TerminalDialog, OtherButtonSetsShowNothing) {
  const uint32_t unsupported[] = {1, 2, 3, 5};  // OK/Cancel ... Retry/Cancel
  for (uint32_t buttons : unsupported) {
    SCOPED_TRACE(buttons);
    InputPipe input("y\n");
    OutputPipe output;
    SetLastError(0);
    EXPECT_EQ(0, TerminalDialog(input.fd(), output.fd())
                     .MessageBox("t", "c", buttons | kMbIconWarning));
    EXPECT_EQ(kErrorInvalidParameter, GetLastError());
    EXPECT_EQ("", output.Take());
    EXPECT_EQ("y\n", input.Rest());
  }
}

// The backend's box on the process's own standard streams.
class StandardStreams : public ::testing::Test {
 protected:
  // Runs one box with standard input reading |input| and returns the answer;
  // what the box showed on standard error goes to |shown|.
  int32_t Ask(const std::string& input, uint32_t style, std::string* shown) {
    InputPipe in(input);
    OutputPipe err;
    const int saved_in = dup(STDIN_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    dup2(in.fd(), STDIN_FILENO);
    dup2(err.fd(), STDERR_FILENO);
    const int32_t answer = BackendDialogs().MessageBox("Go on?", "Update", style);
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_in);
    close(saved_err);
    *shown = err.Take();
    return answer;
  }
};

TEST_F(StandardStreams, RedirectedStandardInputAnswers) {
  std::string shown;
  EXPECT_EQ(kIdYes, Ask("y\n", kMbYesNo | kMbIconQuestion, &shown));
  EXPECT_EQ("[info] Update\nGo on?\n[y/n]? y\n", shown);
  EXPECT_EQ(kIdNo, Ask("", kMbYesNo | kMbIconQuestion, &shown));
  EXPECT_EQ(kIdOk, Ask("", kMbOk | kMbIconError, &shown));
  EXPECT_EQ("[error] Update\nGo on?\n", shown);
}

TEST(StandardStreamsDeathTest, ClosedInputWithoutTerminalAnswersNo) {
  // In a new session there is no controlling terminal to fall back to.
  EXPECT_EXIT(
      {
        setsid();
        close(STDIN_FILENO);
        std::exit(BackendDialogs().MessageBox("Go on?", "Update", kMbYesNo));
      },
      ::testing::ExitedWithCode(kIdNo), "\\[none\\] Update\nGo on\\?\n\\[y/n\\]\\? \n");
}

}  // namespace
}  // namespace platform
