#include "platform/console_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win32_values.h"

extern char** environ;

namespace platform {

struct ConsoleChild::Process {
  pid_t pid = -1;
  int input_pipe = -1;  // the write end, when the input is a pipe
  int terminal = -1;    // the console's controlling side
  bool ended = false;
  int status = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

int OpenFor(const std::string& path, bool write) {
  return write ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                      0644)
               : open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ConsoleChild::ConsoleChild() : process_(new Process) {}

ConsoleChild::~ConsoleChild() {
  if (process_->pid > 0 && !HasEnded()) {
    kill(process_->pid, SIGKILL);
    waitpid(process_->pid, &process_->status, 0);
  }
  CloseInput();
  if (process_->terminal >= 0) close(process_->terminal);
  delete process_;
}

bool ConsoleChild::Start(const std::string& program, const Options& options) {
  // Everything the new process needs is made before the fork.
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), options.arguments.begin(),
                   options.arguments.end());
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.push_back(*variable);
  for (const auto& added : options.environment)
    environment.push_back(added.first + "=" + added.second);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  int console_side = -1;
  if (options.on_console &&
      openpty(&process_->terminal, &console_side, nullptr, nullptr, nullptr) !=
          0) {
    error_ = "no pseudo-terminal: " + std::string(std::strerror(errno));
    return false;
  }
  for (int side : {process_->terminal, console_side})
    if (side >= 0) fcntl(side, F_SETFD, FD_CLOEXEC);
  int streams[3] = {-1, -1, -1};
  const std::string* files[3] = {&options.input_file, &options.output_file,
                                 &options.error_file};
  for (int i = 0; i < 3; ++i) {
    if (!files[i]->empty()) {
      streams[i] = OpenFor(*files[i], i > 0);
      if (streams[i] < 0) error_ = "cannot open " + *files[i];
    } else if (i == 0 && !options.on_console) {
      int pipe_ends[2];
      if (pipe2(pipe_ends, O_CLOEXEC) != 0) error_ = "no pipe";
      streams[0] = pipe_ends[0];
      process_->input_pipe = pipe_ends[1];
    } else if (options.on_console) {
      streams[i] = fcntl(console_side, F_DUPFD_CLOEXEC, 0);
    } else {
      streams[i] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
  }
  int exec_failed[2];
  if (error_.empty() && pipe2(exec_failed, O_CLOEXEC) != 0) error_ = "no pipe";
  if (error_.empty()) process_->pid = fork();
  if (process_->pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();  // a session of its own: no console unless it gets one
    if (console_side >= 0) ioctl(console_side, TIOCSCTTY, 0);
    for (int i = 0; i < 3; ++i) dup2(streams[i], i);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
      const int error = errno;
      (void)!write(exec_failed[1], &error, sizeof error);
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    (void)!write(exec_failed[1], &error, sizeof error);
    _exit(127);
  }
  for (int stream : streams)
    if (stream >= 0) close(stream);
  if (console_side >= 0) close(console_side);
  if (!error_.empty()) return false;
  close(exec_failed[1]);
  int child_error = 0;
  const ssize_t got = read(exec_failed[0], &child_error, sizeof child_error);
  close(exec_failed[0]);
  if (process_->pid < 0 || got > 0) {
    error_ = "cannot start " + program + ": " +
             std::strerror(process_->pid < 0 ? errno : child_error);
    return false;
  }
  return true;
}

bool ConsoleChild::WriteInput(const std::string& bytes) {
  if (process_->input_pipe < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(process_->input_pipe, bytes.data() + done,
                              bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

void ConsoleChild::CloseInput() {
  if (process_->input_pipe >= 0) close(process_->input_pipe);
  process_->input_pipe = -1;
}

bool ConsoleChild::Type(const std::string& bytes) {
  return process_->terminal >= 0 &&
         write(process_->terminal, bytes.data(), bytes.size()) ==
             static_cast<ssize_t>(bytes.size());
}

bool ConsoleChild::WaitForScreen(const std::string& text, int seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  while (screen_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || ReadScreen(20) < 0) return false;
  }
  return true;
}

int ConsoleChild::ReadScreen(int milliseconds) {
  if (process_->terminal < 0) return -1;
  pollfd ready = {process_->terminal, POLLIN, 0};
  if (poll(&ready, 1, milliseconds) <= 0) return 0;
  char bytes[512];
  const ssize_t got = read(process_->terminal, bytes, sizeof bytes);
  if (got <= 0) return -1;  // the program ended and closed its console
  screen_.append(bytes, static_cast<size_t>(got));
  return static_cast<int>(got);
}

bool ConsoleChild::WaitForInputMode(uint32_t mode, int seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    termios settings;
    if (process_->terminal < 0 || tcgetattr(process_->terminal, &settings) != 0)
      return false;
    const uint32_t now =
        ((settings.c_lflag & ISIG) ? kEnableProcessedInput : 0) |
        ((settings.c_lflag & ICANON) ? kEnableLineInput : 0) |
        ((settings.c_lflag & ECHO) ? kEnableEchoInput : 0);
    if (now == mode) return true;
    if (Clock::now() >= deadline) return false;
    ReadScreen(5);
  }
}

bool ConsoleChild::SendControlEvent(uint32_t event) {
  int signal = 0;
  if (event == kCtrlCEvent) signal = SIGINT;
  if (event == kCtrlBreakEvent) signal = SIGQUIT;
  if (event == kCtrlCloseEvent) signal = SIGHUP;
  if (event == kCtrlShutdownEvent) signal = SIGTERM;
  return signal != 0 && process_->pid > 0 && kill(process_->pid, signal) == 0;
}

bool ConsoleChild::HasEnded() {
  if (!process_->ended && process_->pid > 0 &&
      waitpid(process_->pid, &process_->status, WNOHANG) == process_->pid) {
    process_->ended = true;
  }
  return process_->ended;
}

bool ConsoleChild::Wait(int seconds, uint32_t* exit_code) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!HasEnded()) {
    if (Clock::now() >= deadline || process_->pid <= 0) return false;
    // Reading the screen keeps the program from blocking on a full console.
    if (ReadScreen(5) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  while (ReadScreen(0) > 0) {
  }
  const int status = process_->status;
  *exit_code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                 : 128u + static_cast<uint32_t>(WTERMSIG(status));
  return true;
}

uint32_t ConsoleChild::SeenExitCode(int32_t code) {
  return static_cast<uint32_t>(code) & 0xFFu;
}

}  // namespace platform
