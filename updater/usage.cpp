#include "updater/usage.h"

#include "platform/file_system.h"

namespace updater {

bool AsksForHelp(const std::string& command_text) {
  return (command_text == "--help" || command_text == "-h" ||
          command_text == "/?") &&
         platform::Files().GetFileAttributes(command_text) ==
             platform::kInvalidFileAttributes;
}

const char* UsageText() {
  return "Usage: updater [SCRIPT]\n"
         "Runs the update script SCRIPT (default: script.txt) of the update\n"
         "package in the current folder, with the messages of its Strings.iff.\n"
         "The whole command line is the script's name, blanks included.\n"
         "\n"
         "  --help, -h, /?  this text (when no file of that name exists)\n"
         "\n"
         "Exit codes: 0 the update is complete; 2 it stopped (a refusal, the\n"
         "answer No, a failed step); 3 it ran to its end, but files or values\n"
         "could not be changed (its last box names them); 4 it is complete once\n"
         "Windows restarts; 6 Strings.iff is missing.\n";
}

}  // namespace updater
