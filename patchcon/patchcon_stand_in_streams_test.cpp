// patchcon on the Linux stand-in with standard streams that Windows
// programs rarely meet: a pipe whose reader has gone, descriptors closed at
// start, and a terminal that hangs up while a prompt waits. The real
// patchcon, bound to the test engine (test_engine/), is started here by
// fork and exec, so that each stream can be set up as a shell or a
// terminal emulator would leave it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 30;
constexpr int kAborted = 253;  // -3 as a parent sees it
constexpr int kHungOrKilled = -1;

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class StandInStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/patchcon-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    sandbox_ = pattern;
    program_ = fs::absolute(PATCHCON_UNDER_TEST).string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(sandbox_, ignored);
  }

  std::string Path(const char* name) const { return (sandbox_ / name).string(); }

  // Starts patchcon playing |script|; |prepare| runs in the child before
  // the program does, with standard input from /dev/null and both outputs
  // to files already in place.
  pid_t Start(const std::string& script, const std::function<void()>& prepare,
              const std::string& locale = "") {
    std::ofstream(Path("script.txt"), std::ios::binary) << script;
    for (const char* name : {"answers.txt", "output.txt", "error.txt"})
      fs::remove(Path(name));
    const std::string script_variable = "TEST_ENGINE_SCRIPT=" + Path("script.txt");
    const std::string answers_variable =
        "TEST_ENGINE_ANSWERS=" + Path("answers.txt");
    const std::string output = Path("output.txt");
    const std::string error = Path("error.txt");
    const pid_t child = fork();
    if (child != 0) return child;
    signal(SIGPIPE, SIG_DFL);
    const int null_input = open("/dev/null", O_RDONLY);
    const int output_fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error_fd = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_input, 0);
    dup2(output_fd, 1);
    dup2(error_fd, 2);
    for (int fd : {null_input, output_fd, error_fd})
      if (fd > 2) close(fd);
    prepare();
    char* arguments[] = {&program_[0], nullptr};
    const std::string locale_variable = "LC_ALL=" + locale;
    std::vector<char*> environment = {
        const_cast<char*>(script_variable.c_str()),
        const_cast<char*>(answers_variable.c_str()),
        locale.empty() ? nullptr : const_cast<char*>(locale_variable.c_str()),
        nullptr};
    execve(program_.c_str(), arguments, environment.data());
    _exit(127);
  }

  // The exit code, 128 + N for a program ended by signal N, or
  // kHungOrKilled when it did not end in time (it is killed then).
  static int Wait(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(kTimeoutSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return kHungOrKilled;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Answers() const { return ReadWhole(Path("answers.txt")); }

  // Waits until standard error holds |text|.
  void WaitForError(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(kTimeoutSeconds);
    while (ReadWhole(Path("error.txt")).find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // A new terminal: returns the descriptor of its screen and keyboard side
  // (-1 on failure) and sets |device| to the path of its program side.
  static int OpenTerminal(std::string* device) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
      return -1;
    *device = ptsname(terminal);
    return terminal;
  }

  // Everything that the terminal showed until its program side was closed.
  static std::string Screen(int terminal) {
    std::string screen;
    char bytes[256];
    ssize_t got;
    while ((got = read(terminal, bytes, sizeof bytes)) > 0 ||
           (got < 0 && errno == EINTR)) {
      if (got > 0) screen.append(bytes, static_cast<size_t>(got));
    }
    return screen;
  }

  fs::path sandbox_;
  std::string program_;
};

TEST_F(StandInStreamsTest, APipeWithoutReaderEndsWithTheEnginesResult) {
  // Texts and the prompts on standard output (written at the end, from its
  // buffer), the password prompt on standard error (written at once).
  const std::string script =
      "1 text hello\\n\n9 text more\\n\n15 none\n27 fileline a|b|R\n"
      "return 7\n";
  for (int broken : {1, 2}) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[0]);  // the reader has gone
    const pid_t child = Start(script, [&] { dup2(pipe_fds[1], broken); });
    close(pipe_fds[1]);
    EXPECT_EQ(Wait(child), 7) << "descriptor " << broken;
    EXPECT_EQ(Answers(),
              "tail \"\"\nversion 1\n1 -> \"\"\n9 -> \"\"\n15 -> NULL\nstopped\n")
        << "descriptor " << broken;
  }
}

TEST_F(StandInStreamsTest, ClosedStandardDescriptorsReadAsTheEndOfInput) {
  const std::string prompts =
      "continue-after-null\n15 none\n20 text D\n24 read 0 2\n13 none\n"
      "return 0\n";
  const std::string prompts_answered =
      "tail \"\"\nversion 1\n15 -> NULL\n20 -> \"\"\n"
      "24 bytes=\"\\x00\\x00\" -> \"\"\n13 -> NULL\n";
  const struct {
    std::vector<int> closed;
    const char* script;
    int exit_code;
    const char* answers;
  } cases[] = {
      {{0}, prompts.c_str(), kAborted, prompts_answered.c_str()},
      {{0, 1, 2}, prompts.c_str(), kAborted, prompts_answered.c_str()},
      // Nothing written to the closed outputs reaches an internal pipe.
      {{1, 2}, "continue-after-null\n1 text x\\n\n15 none\n15 none\nreturn 7\n",
       7, "tail \"\"\nversion 1\n1 -> \"\"\n15 -> NULL\n15 -> NULL\n"},
  };
  for (const auto& c : cases) {
    const pid_t child = Start(c.script, [&] {
      for (int fd : c.closed) close(fd);
    });
    const std::string which = "closed " + std::to_string(c.closed.size());
    EXPECT_EQ(Wait(child), c.exit_code) << which;
    EXPECT_EQ(Answers(), c.answers) << which;
  }
}

// The terminal's hangup wakes the waiting read, and its SIGHUP comes a
// moment later; either order must end as the user's abort. Several runs
// let both orders occur. A terminal that is standard input without being
// the controlling one sends no SIGHUP at all: the read alone tells.
TEST_F(StandInStreamsTest, AHangupWhileALinePromptWaitsIsAlwaysTheAbort) {
  const struct {
    bool controlling;
    int runs;
  } cases[] = {{true, 8}, {false, 1}};
  for (const auto& c : cases) {
    for (int run = 0; run < c.runs; ++run) {
      std::string device;
      const int terminal = OpenTerminal(&device);
      ASSERT_GE(terminal, 0);
      const pid_t child = Start("15 none\nreturn 0\n", [&] {
        if (c.controlling) setsid();  // the terminal becomes the controlling one
        close(terminal);
        const int opened =
            open(device.c_str(), O_RDWR | (c.controlling ? 0 : O_NOCTTY));
        dup2(opened, 0);
        if (opened > 0) close(opened);
      });
      WaitForError("Enter Password: ");
      close(terminal);  // the window closes
      const std::string which = std::string(c.controlling ? "controlling" : "input") +
                                " terminal, run " + std::to_string(run);
      EXPECT_EQ(Wait(child), kAborted) << which;
      EXPECT_EQ(Answers(), "tail \"\"\nversion 1\n15 -> NULL\nstopped\n")
          << which;
    }
  }
}

// The programs hold and write ANSI; a terminal of a UTF-8 locale shows it
// converted and gives typed text back in ANSI, while files keep the bytes.
TEST_F(StandInStreamsTest, AnsiTextShowsInTheTerminalsEncoding) {
  const struct {
    const char* locale;
    const char* shown;
    const char* typed;
  } cases[] = {
      {"C.UTF-8", "Actualizaci\xC3\xB3n\r\n", "D\xC3\xA9j\xC3\xA0\n"},
      {"C", "Actualizaci\xF3n\r\n", "D\xE9j\xE0\n"},  // bytes as they are
  };
  for (const auto& c : cases) {
    std::string device;
    const int terminal = OpenTerminal(&device);
    ASSERT_GE(terminal, 0);
    const pid_t child = Start(
        "1 text Actualizaci\\xF3n\\n\n20 text Donn\\xE9es\nreturn 0\n",
        [&] {
          setsid();
          close(terminal);
          const int opened = open(device.c_str(), O_RDWR);
          dup2(opened, 0);
          dup2(opened, 1);
          if (opened > 1) close(opened);
        },
        c.locale);
    WaitForError("Enter directory for Donn\xE9" "es");
    ASSERT_EQ(write(terminal, c.typed, std::strlen(c.typed)),
              static_cast<ssize_t>(std::strlen(c.typed)));
    EXPECT_EQ(Wait(child), 0) << c.locale;
    EXPECT_NE(Screen(terminal).find(c.shown), std::string::npos) << c.locale;
    close(terminal);
    EXPECT_EQ(Answers(),
              "tail \"\"\nversion 1\n1 -> \"\"\n20 -> \"D\\xE9j\\xE0\"\n")
        << c.locale;
  }
}

}  // namespace
