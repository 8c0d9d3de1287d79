#include <windows.h>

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

bool ConsoleChild::SendControlEvent(uint32_t) { return false; }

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
