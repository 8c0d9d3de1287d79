// One run of the update program, from the start language to the closing
// box: what the program's entry does with its command line.
#pragma once

#include <string>

#include "updater/run_script.h"

namespace updater {

// Exit codes of the update program.
constexpr int kCompleted = 0;      // the script ran to its end
constexpr int kStopped = 2;        // a command or the user stopped it
constexpr int kNotAllChanged = 3;  // it ran to its end, but files or values
                                   // could not be changed
constexpr int kCompletedAtRestart = 4;  // it ran to its end; Windows must
                                        // restart to finish the update
constexpr int kNoMessageFile = 6;  // "Strings.iff" did not load

// Sets the start language, loads the messages from "Strings.iff" of the
// current folder (without them: the fixed English box and kNoMessageFile),
// runs the script named by |command_text| ("script.txt" when empty),
// telling |watch| of every command name, and shows the closing box after a
// run that reached its end: message 12 with what could not be changed,
// else message 13 when Windows must restart, else message 8. Returns the
// exit code.
int RunUpdate(const std::string& command_text,
              const CommandWatch& watch = nullptr);

}  // namespace updater
