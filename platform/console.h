// The console and the standard streams of a console program: the kernel32
// console calls that the patch applier uses, one to one, and the few C
// runtime stream calls whose behaviour differs between systems.
//
// On Linux the console is the controlling terminal (/dev/tty): its screen
// is written by WriteConsole, its keyboard read by ReadConsoleInput, and a
// process without one has no console (OpenConsoleInput/Output fail with
// kErrorInvalidHandle). The signals SIGINT, SIGQUIT, SIGHUP and SIGTERM are
// its control events CTRL_C, CTRL_BREAK, CTRL_CLOSE and CTRL_SHUTDOWN.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_values.h"

namespace platform {

// One console input record; only key events carry data (KEY_EVENT_RECORD).
struct InputRecord {
  uint16_t event_type = 0;  // kKeyEvent for a key event
  bool key_down = false;
  uint16_t repeat_count = 0;
  uint16_t virtual_key_code = 0;
  uint16_t virtual_scan_code = 0;
  char ascii_char = 0;
  uint32_t control_key_state = 0;
};

// A console control handler: returns true when it handled the event.
using CtrlHandler = bool (*)(uint32_t event);

class Console {
 public:
  virtual ~Console() = default;

  virtual bool SetConsoleOutputCP(uint32_t code_page) = 0;
  // GetCommandLineW: the whole command line, program path included.
  virtual std::u16string GetCommandLineW() = 0;
  // SetConsoleCtrlHandler with a handler (null is refused with
  // kErrorInvalidParameter). Handlers run on a thread of their own, the
  // last added first, until one returns true; an event that no handler
  // takes ends the process as the system's default handler does. An
  // event that a handler takes leaves the process running until it ends
  // by itself, the close, log-off and shutdown events too: on Windows,
  // which ends the process once their handlers return, the handlers'
  // thread then waits for that end instead of returning (for a closed
  // console the system ends the process anyway after about 5 seconds).
  virtual bool SetConsoleCtrlHandler(CtrlHandler handler, bool add) = 0;
  // CreateFileA of "CONIN$" / "CONOUT$" for reading and writing;
  // kInvalidHandle without a console.
  virtual Handle OpenConsoleInput() = 0;
  virtual Handle OpenConsoleOutput() = 0;
  virtual bool GetConsoleMode(Handle console, uint32_t* mode) = 0;
  virtual bool SetConsoleMode(Handle console, uint32_t mode) = 0;
  // The console input mode bits are kEnableProcessedInput (control keys
  // are control events), kEnableLineInput and kEnableEchoInput.
  //
  // ReadConsoleInputA of one record; blocks until one is there. A control
  // event arriving while it waits ends it with kErrorOperationAborted once
  // the handlers have run.
  virtual bool ReadConsoleInput(Handle console, InputRecord* record) = 0;
  virtual bool WriteConsole(Handle console, const char* text, uint32_t length,
                            uint32_t* written) = 0;
  virtual bool CloseConsole(Handle console) = 0;
  // True when the C runtime descriptor |fd| is a character device.
  virtual bool IsCharacterDevice(int fd) = 0;
  // Switches the C runtime descriptor |fd| to binary mode (_setmode).
  virtual void SetBinaryMode(int fd) = 0;
  // getc(stdin): one byte of standard input, or EOF. While standard input
  // is in text mode (until SetBinaryMode(0)), a carriage return before a
  // line feed is dropped. A control event that interrupts the wait for
  // input gives EOF for this call, after the handlers have run, so that the
  // caller sees what they did; later calls read on. Likewise a console
  // that is closed while the call waits: its close event has been handled
  // when the call returns EOF.
  virtual int ReadStandardInputChar() = 0;
};

// The process-wide console: the backend's, or what a test installed.
Console& Consoles();
// Installs |console| for the whole process (nullptr restores the backend's)
// and returns what was installed before.
Console* SetConsoles(Console* console);

}  // namespace platform
