// Names as Windows compares them: without regard to the case of ASCII
// letters.
#pragma once

#include <string>

namespace updatecheck {

// |text| with the ASCII letters A to Z in lower case.
std::string AsciiLower(std::string text);

// The file name of |path| without its folder and extension, in lower case:
// "patchcon" for "C:\Package\PatchCon.exe".
std::string ProgramStem(const std::string& path);

}  // namespace updatecheck
