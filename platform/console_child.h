// A console program run by a test: started with its standard streams taken
// from or sent to files, optionally on a console (terminal) of its own
// whose screen the test reads and on which it types, and sent control
// events. End-to-end tests of console programs use it to drive the real
// binaries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ConsoleChild {
 public:
  struct Options {
    std::vector<std::string> arguments;  // after the program name
    // Files for the standard streams. An empty input means a pipe that the
    // test writes with WriteInput (or the console with on_console); an
    // empty output or error means the console, or nothing without one.
    std::string input_file;
    std::string output_file;
    std::string error_file;
    bool on_console = false;  // a console of its own; else none at all
    std::string folder;       // the current folder; empty: the test's own
    std::vector<std::pair<std::string, std::string>> environment;  // added
  };

  ConsoleChild();
  ~ConsoleChild();  // ends the program if it still runs
  ConsoleChild(const ConsoleChild&) = delete;
  ConsoleChild& operator=(const ConsoleChild&) = delete;

  // False (with a reason in error()) when the program did not start, or
  // when this system cannot give it a console.
  bool Start(const std::string& program, const Options& options);
  const std::string& error() const { return error_; }

  // Writes into the input pipe; CloseInput ends that input.
  bool WriteInput(const std::string& bytes);
  void CloseInput();

  // Types |bytes| on the program's console.
  bool Type(const std::string& bytes);
  // Waits up to |seconds| until |text| is on the console's screen (all
  // output so far, as the program wrote it).
  bool WaitForScreen(const std::string& text, int seconds);
  const std::string& screen() const { return screen_; }
  // Waits up to |seconds| until the console's input mode (the bits of
  // GetConsoleMode: kEnableProcessedInput, kEnableLineInput,
  // kEnableEchoInput) is |mode|.
  bool WaitForInputMode(uint32_t mode, int seconds);

  // Sends a console control event (kCtrlCEvent...) to the program. On
  // Windows only the close, log-off and shutdown events, as the system
  // sends them: the program's control routine runs on a new thread in it,
  // and the program ends (STATUS_CONTROL_C_EXIT) once the routine returns.
  // False for an event that cannot be sent.
  bool SendControlEvent(uint32_t event);

  // Waits up to |seconds| for the program's end; stores its exit code as
  // a parent process sees it (see SeenExitCode).
  bool Wait(int seconds, uint32_t* exit_code);
  bool HasEnded();

  // The exit code that a parent sees when a program ends with |code|.
  static uint32_t SeenExitCode(int32_t code);

 private:
  // Adds what the console shows within |milliseconds| to screen_: the
  // number of bytes, or -1 when there is no console (any more).
  int ReadScreen(int milliseconds);

  struct Process;
  Process* process_;
  std::string error_;
  std::string screen_;
};

}  // namespace platform
