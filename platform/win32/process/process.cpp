#include <windows.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/program_candidates.h"

namespace platform {
namespace {

// The first candidate that is a file, else the bare name (whose start then
// fails with the system's error).
std::string FindProgram(const std::string& program) {
  const std::vector<std::string> candidates = ProgramCandidates(program);
  for (const std::string& candidate : candidates) {
    const DWORD attributes = ::GetFileAttributesA(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return candidate;
  }
  return candidates.back();
}

class Win32Processes final : public Processes {
 public:
  bool RunAndWait(const std::string& program, const std::string& command_line,
                  uint32_t* exit_code) override {
    const std::string file = FindProgram(program);
    std::string line = command_line;  // CreateProcessA may write into it
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(file.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                          nullptr, nullptr, &startup, &process))
      return false;
    ::CloseHandle(process.hThread);
    DWORD code = 0;
    const bool ended =
        ::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &code);
    const DWORD error = ::GetLastError();
    ::CloseHandle(process.hProcess);
    if (!ended) {
      ::SetLastError(error);
      return false;
    }
    *exit_code = code;
    return true;
  }
};

}  // namespace

Processes& BackendPrograms() {
  static Win32Processes processes;
  return processes;
}

}  // namespace platform
