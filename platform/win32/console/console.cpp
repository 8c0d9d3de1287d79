#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"

namespace platform {
namespace {

HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The control handlers added through the seam. One routine of the system's
// calling convention is registered for all of them and calls them the last
// added first, as the system does.
std::mutex handlers_mutex;
std::vector<CtrlHandler> handlers;

// The system ends the process as soon as the handlers of a close, log-off
// or shutdown event return, whatever they answer. A handler that took the
// event wants the process to end by itself (as it does on Linux, where a
// hangup that a handler takes leaves the process running): this thread
// waits for that end and never returns. For a closed console the system
// waits about 5 seconds, then ends the process anyway.
bool EndsProcess(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
         event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI DispatchControlEvent(DWORD event) {
  std::vector<CtrlHandler> current;
  {
    std::lock_guard<std::mutex> lock(handlers_mutex);
    current = handlers;
  }
  for (auto handler = current.rbegin(); handler != current.rend(); ++handler) {
    if (!(*handler)(event)) continue;
    while (EndsProcess(event)) ::Sleep(INFINITE);
    return TRUE;
  }
  return FALSE;
}

class Win32Console : public Console {
 public:
  bool SetConsoleOutputCP(uint32_t code_page) override {
    return ::SetConsoleOutputCP(code_page) != 0;
  }

  std::u16string GetCommandLineW() override {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
    return reinterpret_cast<const char16_t*>(::GetCommandLineW());
  }

  bool SetConsoleCtrlHandler(CtrlHandler handler, bool add) override {
    if (handler == nullptr) {
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    std::lock_guard<std::mutex> lock(handlers_mutex);
    if (add) {
      if (!registered_ && !::SetConsoleCtrlHandler(DispatchControlEvent, TRUE))
        return false;
      registered_ = true;
      handlers.push_back(handler);
      return true;
    }
    const auto found = std::find(handlers.rbegin(), handlers.rend(), handler);
    if (found == handlers.rend()) {
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    handlers.erase(std::next(found).base());
    return true;
  }

  Handle OpenConsoleInput() override { return Open("CONIN$"); }
  Handle OpenConsoleOutput() override { return Open("CONOUT$"); }

  bool GetConsoleMode(Handle console, uint32_t* mode) override {
    DWORD value = 0;
    if (!::GetConsoleMode(ToHandle(console), &value)) return false;
    *mode = value;
    return true;
  }

  bool SetConsoleMode(Handle console, uint32_t mode) override {
    return ::SetConsoleMode(ToHandle(console), mode) != 0;
  }

  bool ReadConsoleInput(Handle console, InputRecord* record) override {
    INPUT_RECORD input;
    DWORD read = 0;
    if (!::ReadConsoleInputA(ToHandle(console), &input, 1, &read)) return false;
    *record = InputRecord();
    record->event_type = input.EventType;
    if (input.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = input.Event.KeyEvent;
      record->key_down = key.bKeyDown != 0;
      record->repeat_count = key.wRepeatCount;
      record->virtual_key_code = key.wVirtualKeyCode;
      record->virtual_scan_code = key.wVirtualScanCode;
      record->ascii_char = key.uChar.AsciiChar;
      record->control_key_state = key.dwControlKeyState;
    }
    return true;
  }

  bool WriteConsole(Handle console, const char* text, uint32_t length,
                    uint32_t* written) override {
    DWORD count = 0;
    const BOOL done =
        ::WriteConsoleA(ToHandle(console), text, length, &count, nullptr);
    *written = count;
    return done != 0;
  }

  bool CloseConsole(Handle console) override {
    return ::CloseHandle(ToHandle(console)) != 0;
  }

  bool IsCharacterDevice(int fd) override {
    struct _stat status;
    return _fstat(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFCHR;
  }

  void SetBinaryMode(int fd) override { _setmode(fd, _O_BINARY); }

  // The C runtime reads standard input in text mode itself.
  int ReadStandardInputChar() override { return std::getc(stdin); }

 private:
  static Handle Open(const char* name) {
    const HANDLE handle =
        ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? kInvalidHandle
                                          : reinterpret_cast<Handle>(handle);
  }

  bool registered_ = false;  // guarded by handlers_mutex
};

}  // namespace

Console& BackendConsole() {
  static Win32Console console;
  return console;
}

}  // namespace platform
