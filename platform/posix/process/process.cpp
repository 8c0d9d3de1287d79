// Programs started by the stand-in. The program path is a Windows path,
// mapped by the Wine prefix conventions (wine_paths.h). The command line,
// ANSI text, becomes the system's text (UTF-8, as names on disk are); the
// new program's arguments are that line split by the Windows C runtime's
// rules, and it gets the whole line too (command_line.h), so that what its
// entry hands on is what a Windows program would get. It inherits the environment, the open descriptors
// (the standard streams among them) and the current folder, and starts with
// every signal at its default and none blocked, as a fresh program.
//
// Where this differs from Windows:
// - A batch file (.bat, .cmd) is not interpreted: like any file it runs
//   only when the kernel can execute it (an executable script starting with
//   "#!"), else the start fails with kErrorBadExeFormat (193).
// - Exit codes have 8 bits: a program that ends with -3 is seen as 253. A
//   program ended by signal N is seen as 128 + N, as a shell reports it.
// - While it waits, the starting program ignores SIGINT and SIGQUIT, as
//   system(3) does, so that Ctrl+C on the terminal reaches only the started
//   program: on Windows the window program that starts a console program
//   has no console, and the console's Ctrl+C reaches the child alone.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/posix/process/command_line.h"
#include "platform/posix/registry/pending_registry.h"
#include "platform/posix/text/ansi_names.h"
#include "platform/program_candidates.h"

extern char** environ;

namespace platform {
namespace {

// The Linux file of the first candidate that exists (a folder only as the
// bare name, whose start then fails as on Windows).
bool FindProgram(const std::string& program, std::string* file) {
  const std::vector<std::string> candidates = ProgramCandidates(program);
  MappedPath mapped;
  for (const std::string& candidate : candidates) {
    uint32_t error = kErrorSuccess;
    if (!MapWindowsPath(candidate, &mapped, &error)) return Fail(error);
    struct stat status;
    const bool bare = &candidate == &candidates.back();
    if (stat(mapped.linux_path.c_str(), &status) == 0 &&
        (bare || !S_ISDIR(status.st_mode))) {
      *file = mapped.linux_path;
      return true;
    }
  }
  return Fail(mapped.parent_found ? kErrorFileNotFound : kErrorPathNotFound);
}

// This process's environment with |command_line| in kCommandLineVariable.
std::vector<std::string> ChildEnvironment(const std::string& command_line) {
  const std::string prefix = std::string(kCommandLineVariable) + "=";
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, prefix.c_str(), prefix.size()) != 0)
      variables.push_back(*variable);
  }
  variables.push_back(prefix + command_line);
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

// Ignores SIGINT and SIGQUIT for its lifetime.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoredInterrupts() {
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  struct sigaction saved_interrupt_;
  struct sigaction saved_quit_;
};

// Starts |file| with |arguments| and |environment|, every signal at its
// default and none blocked.
int Spawn(const std::string& file, std::vector<std::string> arguments,
          std::vector<std::string> environment, pid_t* child) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int result =
      posix_spawn(child, file.c_str(), nullptr, &attributes,
                  Pointers(arguments).data(), Pointers(environment).data());
  posix_spawnattr_destroy(&attributes);
  return result;
}

class PosixProcesses final : public Processes {
 public:
  bool RunAndWait(const std::string& program, const std::string& command_line,
                  uint32_t* exit_code) override {
    std::string file;
    if (!FindProgram(program, &file)) return false;
    // The program may read the registry, from system.reg.
    WritePendingRegistryChanges();
    IgnoredInterrupts ignored;
    pid_t child = 0;
    const std::string line = LinuxNameOf(command_line);
    const int error = Spawn(file, SplitCommandLine(line),
                            ChildEnvironment(line), &child);
    if (error == ENOEXEC) return Fail(kErrorBadExeFormat);
    if (error != 0) return FailWithErrno(error);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return FailWithErrno(errno);
    }
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status)
                                   : 128 + WTERMSIG(status);
    return true;
  }
};

}  // namespace

Processes& BackendPrograms() {
  static PosixProcesses processes;
  return processes;
}

}  // namespace platform
