// The update program's own usage text, shown instead of running a script
// when the command line asks for it.
#pragma once

#include <string>

namespace updater {

// Whether |command_text| is --help, -h or /? and no file of that name
// exists (the command text names the script to run, which may be any
// file).
bool AsksForHelp(const std::string& command_text);

// The usage: what the program does, its command line and exit codes.
const char* UsageText();

}  // namespace updater
