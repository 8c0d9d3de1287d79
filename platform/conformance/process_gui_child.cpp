// A window-system program for the process tests: writes the command-line
// text that its entry received to the file named by PROCESS_CHILD_OUTPUT (a
// path of the seam) and ends with the exit code in PROCESS_CHILD_EXIT.
#include "platform/conformance/process_child_output.h"
#include "platform/program_entry.h"

int GuiProgramMain(const std::string& command_text) {
  return platform::WriteChildOutput(command_text);
}
