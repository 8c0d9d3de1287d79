#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/last_error.h"
#include "platform/posix/console/console_control.h"
#include "platform/posix/console/console_keys.h"
#include "platform/posix/console/terminal_text.h"
#include "platform/posix/process/command_line.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take to arrive before the
// bytes so far count as keys of their own.
constexpr int kSequenceWaitMilliseconds = 50;

class PosixConsole : public Console {
 public:
  // What is written shows in the terminal's encoding (terminal_text.h),
  // whatever the code page; like Win32, the call fails without a console.
  bool SetConsoleOutputCP(uint32_t /*code_page*/) override {
    const Handle terminal = OpenTerminal();
    if (terminal == kInvalidHandle) return false;
    CloseConsole(terminal);
    return true;
  }

  std::u16string GetCommandLineW() override {
    const std::string& line = RecordedCommandLine();
    const int size = MultiByteToWideChar(kCpUtf8, 0, line.c_str(), -1,
                                         nullptr, 0);
    std::u16string wide(size > 0 ? static_cast<size_t>(size) : 1, u'\0');
    if (size > 0)
      MultiByteToWideChar(kCpUtf8, 0, line.c_str(), -1, &wide[0], size);
    wide.pop_back();  // the terminator
    return wide;
  }

  bool SetConsoleCtrlHandler(CtrlHandler handler, bool add) override {
    if (handler == nullptr) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
    const bool done =
        add ? AddControlHandler(handler) : RemoveControlHandler(handler);
    if (!done) SetLastError(add ? kErrorNotEnoughMemory : kErrorInvalidParameter);
    return done;
  }

  Handle OpenConsoleInput() override { return OpenTerminal(); }
  Handle OpenConsoleOutput() override { return OpenTerminal(); }

  bool GetConsoleMode(Handle console, uint32_t* mode) override {
    termios settings;
    if (Find(console) == nullptr ||
        tcgetattr(static_cast<int>(console), &settings) != 0) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    *mode = ((settings.c_lflag & ISIG) ? kEnableProcessedInput : 0) |
            ((settings.c_lflag & ICANON) ? kEnableLineInput : 0) |
            ((settings.c_lflag & ECHO) ? kEnableEchoInput : 0);
    return true;
  }

  // Each mode bit sets or clears its terminal flags; the flags that go
  // with them (extended input, CR to LF, flow control) follow the
  // terminal's settings at open when the bit is set and are cleared when it
  // is not, so that setting back a mode read earlier restores the terminal.
  bool SetConsoleMode(Handle console, uint32_t mode) override {
    Terminal* terminal = Find(console);
    if (terminal == nullptr) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    termios settings = terminal->original;
    const termios& original = terminal->original;
    if (mode & kEnableProcessedInput) {
      settings.c_lflag |= ISIG;
    } else {
      settings.c_lflag &= ~ISIG;
      settings.c_iflag &= ~IXON;
    }
    if (mode & kEnableLineInput) {
      settings.c_lflag |= ICANON;
    } else {
      settings.c_lflag &= ~(ICANON | IEXTEN);
      settings.c_iflag &= ~(ICRNL | INLCR | IGNCR);
      settings.c_cc[VMIN] = 1;
      settings.c_cc[VTIME] = 0;
    }
    if (mode & kEnableEchoInput) {
      settings.c_lflag |= ECHO | (original.c_lflag & ECHONL);
    } else {
      settings.c_lflag &= ~(ECHO | ECHONL);
    }
    if (tcsetattr(static_cast<int>(console), TCSANOW, &settings) != 0) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    return true;
  }

  bool ReadConsoleInput(Handle console, InputRecord* record) override {
    Terminal* terminal = Find(console);
    if (terminal == nullptr) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    const int fd = static_cast<int>(console);
    std::string& pending = terminal->pending;
    for (;;) {
      const uint32_t signals_before = ControlSignalsArrived();
      if (!pending.empty()) {
        size_t used = DecodeTerminalKey(pending, false, record);
        if (used == 0) {
          pollfd more = {fd, POLLIN, 0};
          const int ready = poll(&more, 1, kSequenceWaitMilliseconds);
          if (ready == 0) used = DecodeTerminalKey(pending, true, record);
          if (ready < 0 && InterruptedByControl(signals_before)) return false;
        }
        if (used > 0) {
          pending.erase(0, used);
          return true;
        }
      }
      char bytes[64];
      const ssize_t got = read(fd, bytes, sizeof bytes);
      if (got > 0) {
        pending.append(bytes, static_cast<size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        if (InterruptedByControl(signals_before)) return false;
      } else {  // the terminal hung up: its close event, then the failure
        if (InterruptedByControl(signals_before) || ClosedByControl())
          return false;
        SetLastError(kErrorReadFault);
        return false;
      }
    }
  }

  // The screen shows the text in the terminal's encoding; the count is of
  // the bytes given, once all of them are on the screen.
  bool WriteConsole(Handle console, const char* text, uint32_t length,
                    uint32_t* written) override {
    *written = 0;
    if (Find(console) == nullptr) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    const int fd = static_cast<int>(console);
    std::string shown(text, length);
    if (IsUtf8Terminal(fd)) shown = AnsiToUtf8(shown);
    size_t done = 0;
    while (done < shown.size()) {
      const ssize_t put = write(fd, shown.data() + done, shown.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        SetLastError(kErrorWriteFault);
        return false;
      }
      done += static_cast<size_t>(put);
    }
    *written = length;
    return true;
  }

  bool CloseConsole(Handle console) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (terminals_.erase(console) == 0) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    close(static_cast<int>(console));
    return true;
  }

  bool IsCharacterDevice(int fd) override {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
  }

  // Linux has no text mode: only standard input is translated, by
  // ReadStandardInputChar, until it is switched to binary.
  void SetBinaryMode(int fd) override {
    if (fd == 0) input_binary_ = true;
  }

  int ReadStandardInputChar() override {
    bool interrupted = false;
    const int c = ReadInputByte(&interrupted);
    if (c >= 0x80 && !input_binary_ && IsUtf8Terminal(STDIN_FILENO))
      return TypedCharacter(c, &interrupted);
    if (c != '\r' || input_binary_) return c;
    const int next = ReadInputByte(&interrupted);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, stdin);
    return c;
  }

 private:
  struct Terminal {
    termios original;
    std::string pending;  // bytes read but not yet decoded
  };

  Handle OpenTerminal() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings;
    if (fd < 0 || tcgetattr(fd, &settings) != 0) {
      if (fd >= 0) close(fd);
      SetLastError(kErrorInvalidHandle);
      return kInvalidHandle;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    terminals_[fd] = Terminal{settings, std::string()};
    return fd;
  }

  Terminal* Find(Handle console) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = terminals_.find(console);
    return found == terminals_.end() ? nullptr : &found->second;
  }

  // After a wait ended by a signal: true, once the control handlers have
  // run, when a control signal arrived since |signals_before|; a call so
  // ended fails with kErrorOperationAborted.
  static bool InterruptedByControl(uint32_t signals_before) {
    if (ControlSignalsArrived() == signals_before) return false;
    WaitForControlHandlers();
    SetLastError(kErrorOperationAborted);
    return true;
  }

  // A read that saw the terminal hang up: true, once the control handlers
  // have run, when they were told of the close (by this read or by the
  // SIGHUP, which may have come before the read began); such a read ends
  // with kErrorOperationAborted.
  static bool ClosedByControl() {
    if (!NoteTerminalClosed()) return false;
    WaitForControlHandlers();
    SetLastError(kErrorOperationAborted);
    return true;
  }

  // Standard input is a terminal that has hung up (a closed window, a
  // dropped line): its reads end before the SIGHUP may have arrived, with
  // the end of input or, while the other side is closing, with EIO
  // (|read_error|, 0 when the read ended without an error).
  static bool InputTerminalHungUp(int read_error) {
    struct stat status;
    if (fstat(0, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    if (read_error == EIO) return true;
    pollfd input = {0, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLHUP) != 0;
  }

  // The ANSI byte of a character typed on a UTF-8 terminal, whose first
  // byte |lead| was read: the rest of its bytes are read too.
  static int TypedCharacter(int lead, bool* interrupted) {
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string typed(1, static_cast<char>(lead));
    while (static_cast<int>(typed.size()) < length) {
      const int next = ReadInputByte(interrupted);
      if (next == EOF) break;
      if ((next & 0xC0) != 0x80) {  // not part of this character
        std::ungetc(next, stdin);
        break;
      }
      typed += static_cast<char>(next);
    }
    return static_cast<unsigned char>(Utf8ToAnsi(typed)[0]);
  }

  // One byte of standard input, or EOF; EOF also when a control signal
  // interrupted the wait (|*interrupted| is then set, and stays set for the
  // rest of the character).
  static int ReadInputByte(bool* interrupted) {
    if (*interrupted) return EOF;
    for (;;) {
      const uint32_t signals_before = ControlSignalsArrived();
      errno = 0;
      const int c = std::getc(stdin);
      if (c != EOF) return c;
      const int read_error = std::ferror(stdin) ? errno : 0;
      const bool wait_interrupted = read_error == EINTR;
      if (!wait_interrupted && !InputTerminalHungUp(read_error)) return EOF;
      if (wait_interrupted) std::clearerr(stdin);
      if (InterruptedByControl(signals_before) ||
          (!wait_interrupted && ClosedByControl())) {
        *interrupted = true;
        return EOF;
      }
      if (!wait_interrupted) return EOF;  // hung up, and no handler to tell
    }
  }

  std::mutex mutex_;  // guards terminals_
  std::map<Handle, Terminal> terminals_;
  std::atomic<bool> input_binary_{false};
};

}  // namespace

Console& BackendConsole() {
  static PosixConsole console;
  return console;
}

}  // namespace platform
