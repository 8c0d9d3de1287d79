#include <string>
#include <vector>

#include "platform/posix/command_line.h"
#include "platform/program_entry.h"

// The command-line text of a window-system program is what follows the
// program name and the blanks after it.
int main(int argc, char** argv) {
  platform::RecordArguments(argc, argv);
  const std::vector<std::string>& arguments = platform::RecordedArguments();
  std::vector<std::string> tail(arguments.begin() + (argc > 0 ? 1 : 0),
                                arguments.end());
  return GuiProgramMain(platform::JoinCommandLine(tail));
}
