// The files that starting a program tries, in order: for a program whose
// last path component has no extension, the program with .com, .exe, .bat
// and .cmd appended, then the program itself; else the program alone.
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> ProgramCandidates(const std::string& program);

}  // namespace platform
