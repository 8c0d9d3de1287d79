#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/console_child.h"
#include "platform/quote_argument.h"

namespace platform {

struct ConsoleChild::Process {
  PROCESS_INFORMATION info = {};
  HANDLE input_pipe = nullptr;  // the write end, when the input is a pipe
};

namespace {

HANDLE OpenInherited(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ConsoleChild::ConsoleChild() : process_(new Process) {}

ConsoleChild::~ConsoleChild() {
  if (process_->info.hProcess != nullptr) {
    if (!HasEnded()) {
      ::TerminateProcess(process_->info.hProcess, 1);
      ::WaitForSingleObject(process_->info.hProcess, INFINITE);
    }
    ::CloseHandle(process_->info.hProcess);
    ::CloseHandle(process_->info.hThread);
  }
  CloseInput();
  delete process_;
}

bool ConsoleChild::Start(const std::string& program, const Options& options) {
  if (options.on_console) {
    error_ = "a console of its own is not given to a child on this system";
    return false;
  }
  HANDLE streams[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                       INVALID_HANDLE_VALUE};
  const std::string* files[3] = {&options.input_file, &options.output_file,
                                 &options.error_file};
  for (int i = 0; i < 3; ++i) {
    if (!files[i]->empty()) {
      streams[i] = OpenInherited(*files[i], i > 0);
    } else if (i == 0) {
      SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
      if (::CreatePipe(&streams[0], &process_->input_pipe, &inherit, 0))
        ::SetHandleInformation(process_->input_pipe, HANDLE_FLAG_INHERIT, 0);
    } else {
      streams[i] = OpenInherited("NUL", true);
    }
    if (streams[i] == INVALID_HANDLE_VALUE && error_.empty())
      error_ = "cannot open the standard stream " + std::to_string(i);
  }
  // The child inherits the environment, with the test's additions; ours is
  // put back afterwards.
  std::vector<std::pair<std::string, std::string>> previous;
  for (const auto& added : options.environment) {
    char value[32768];
    const DWORD size = ::GetEnvironmentVariableA(added.first.c_str(), value,
                                                 sizeof value);
    previous.emplace_back(added.first, size > 0 && size < sizeof value
                                           ? std::string(value, size)
                                           : std::string(1, '\0'));
    ::SetEnvironmentVariableA(added.first.c_str(), added.second.c_str());
  }
  std::string command_line = QuoteArgument(program);
  for (const std::string& argument : options.arguments)
    command_line += " " + QuoteArgument(argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams[0];
  startup.hStdOutput = streams[1];
  startup.hStdError = streams[2];
  if (error_.empty() &&
      !::CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr,
                        TRUE, 0, nullptr,
                        options.folder.empty() ? nullptr
                                               : options.folder.c_str(),
                        &startup, &process_->info)) {
    error_ = "cannot start " + program + ": error " +
             std::to_string(::GetLastError());
  }
  for (const auto& variable : previous) {  // "\0": was not set
    const bool was_set = variable.second != std::string(1, '\0');
    ::SetEnvironmentVariableA(variable.first.c_str(),
                              was_set ? variable.second.c_str() : nullptr);
  }
  for (HANDLE stream : streams)
    if (stream != INVALID_HANDLE_VALUE) ::CloseHandle(stream);
  return error_.empty();
}

bool ConsoleChild::WriteInput(const std::string& bytes) {
  DWORD written = 0;
  return process_->input_pipe != nullptr &&
         ::WriteFile(process_->input_pipe, bytes.data(),
                     static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

void ConsoleChild::CloseInput() {
  if (process_->input_pipe != nullptr) ::CloseHandle(process_->input_pipe);
  process_->input_pipe = nullptr;
}

bool ConsoleChild::Type(const std::string&) { return false; }

bool ConsoleChild::WaitForScreen(const std::string& text, int) {
  return screen_.find(text) != std::string::npos;
}

bool ConsoleChild::WaitForInputMode(uint32_t, int) { return false; }

// A thread routine for the child, of x86-64 code: calls the system's
// control routine with the event it is given, then ends the process, as
// Windows does after the handlers of a close event return. (Wine runs the
// control routine but leaves the process running, and closing its console
// window ends the process without any event.) System libraries lie at the
// same address in every process, so this process's addresses serve.
bool ConsoleChild::SendControlEvent(uint32_t event) {
#if defined(__x86_64__)
  if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
    return false;
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const FARPROC routine = ::GetProcAddress(kernel, "CtrlRoutine");
  const FARPROC exit_process = ::GetProcAddress(kernel, "ExitProcess");
  if (process_->info.hProcess == nullptr || routine == nullptr || exit_process == nullptr)
    return false;
  unsigned char code[] = {
      0x48, 0x83, 0xEC, 0x28,                          // sub rsp, 40
      0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,              // mov rax, routine
      0xFF, 0xD0,                                      // call rax (rcx: the event)
      0xB9, 0x3A, 0x01, 0x00, 0xC0,                    // mov ecx, STATUS_CONTROL_C_EXIT
      0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,              // mov rax, ExitProcess
      0xFF, 0xD0,                                      // call rax
      0xCC};                                           // int3
  const uint64_t addresses[] = {reinterpret_cast<uint64_t>(routine),
                                reinterpret_cast<uint64_t>(exit_process)};
  memcpy(code + 6, &addresses[0], 8);
  memcpy(code + 23, &addresses[1], 8);
  void* remote = ::VirtualAllocEx(process_->info.hProcess, nullptr, sizeof code,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  SIZE_T written = 0;
  if (remote == nullptr ||
      !::WriteProcessMemory(process_->info.hProcess, remote, code, sizeof code, &written))
    return false;
  const HANDLE thread = ::CreateRemoteThread(
      process_->info.hProcess, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(remote),
      reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0, nullptr);
  if (thread == nullptr) return false;
  ::CloseHandle(thread);
  return true;
#else
  (void)event;
  return false;
#endif
}

bool ConsoleChild::HasEnded() {
  return process_->info.hProcess != nullptr &&
         ::WaitForSingleObject(process_->info.hProcess, 0) == WAIT_OBJECT_0;
}

bool ConsoleChild::Wait(int seconds, uint32_t* exit_code) {
  DWORD code = 0;
  if (process_->info.hProcess == nullptr ||
      ::WaitForSingleObject(process_->info.hProcess,
                            static_cast<DWORD>(seconds) * 1000) !=
          WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process_->info.hProcess, &code)) {
    return false;
  }
  *exit_code = code;
  return true;
}

uint32_t ConsoleChild::SeenExitCode(int32_t code) {
  return static_cast<uint32_t>(code);
}

}  // namespace platform
