// A Windows test tool: starts a program and answers every message box that
// the program opens, as a user would who clicks Yes, or OK where there is
// no Yes. The test that runs an update package under Wine uses it: there,
// with Wine's null graphics driver, a box is a real window that waits for
// a click, and the update's question must be answered.
//
//   box_answerer COMMAND-LINE
//
// COMMAND-LINE is the program's whole command line, its path first (in
// quotes when it holds blanks). The exit code is the program's, or 255 when
// it cannot be started.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/error_text.h"

namespace {

DWORD program_id = 0;

// The class of the dialogs that MessageBox makes.
constexpr char kDialogClass[] = "#32770";

BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char class_name[sizeof kDialogClass + 1] = {};
  if (owner != program_id || !::IsWindowVisible(window) ||
      ::GetClassNameA(window, class_name, sizeof class_name) == 0 ||
      std::strcmp(class_name, kDialogClass) != 0)
    return TRUE;
  const int button = ::GetDlgItem(window, IDYES) != nullptr ? IDYES : IDOK;
  ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  return TRUE;
}

// Our command line without our own name: the program's.
char* ProgramCommandLine() {
  char* line = ::GetCommandLineA();
  if (*line == '"') {
    line = std::strchr(line + 1, '"');
    line = line != nullptr ? line + 1 : line;
  } else {
    while (line != nullptr && *line != '\0' && *line != ' ' && *line != '\t') ++line;
  }
  while (line != nullptr && (*line == ' ' || *line == '\t')) ++line;
  return line;
}

}  // namespace

int main() {
  char* command_line = ProgramCommandLine();
  if (command_line == nullptr || *command_line == '\0') {
    std::fprintf(stderr, "usage: box_answerer COMMAND-LINE\n");
    return 255;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(nullptr, command_line, nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
    std::fprintf(stderr, "box_answerer: cannot start %s%s\n", command_line,
                 platform::ErrorSuffix(::GetLastError()).c_str());
    return 255;
  }
  ::CloseHandle(process.hThread);
  program_id = process.dwProcessId;
  // A box waits until it is answered; look for new ones every 50 ms.
  while (::WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT)
    ::EnumWindows(AnswerBox, 0);
  DWORD code = 255;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
