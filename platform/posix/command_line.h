// Windows command lines on Linux: a started program's command line is split
// into arguments by the rules of the Windows C runtime, and a program asking
// for its command line gets its arguments joined back so that splitting the
// result gives them again.
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> SplitCommandLine(const std::string& command_line);
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The arguments of this process, recorded by the entry object at start.
void RecordArguments(int argc, char** argv);
const std::vector<std::string>& RecordedArguments();

}  // namespace platform
