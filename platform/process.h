// Starting another program and waiting for its end (CreateProcessA, then a
// wait and GetExitCodeProcess).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Processes {
 public:
  virtual ~Processes() = default;
  // Runs the program file |program| with the whole Windows command line
  // |command_line|; the new process inherits the environment, the standard
  // handles and the current folder. When the last component of |program|
  // has no extension, "<program>.com", ".exe", ".bat" and ".cmd" are tried
  // in that order, then |program| itself. Waits for the program's end and
  // stores its exit code. False (with GetLastError()) when it did not start.
  virtual bool RunAndWait(const std::string& program,
                          const std::string& command_line,
                          uint32_t* exit_code) = 0;
};

// The process-wide process starter: the backend's, or what a test installed.
Processes& Programs();
// Installs |processes| for the whole process (nullptr restores the
// backend's) and returns what was installed before.
Processes* SetPrograms(Processes* processes);

}  // namespace platform
