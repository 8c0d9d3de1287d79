// Names that the script driver compares without regard to case (command
// names, program names), lowered in ASCII only: a byte above 127 stays as
// it is, whatever the code page.
#pragma once

#include <string>

namespace updater {

// |text| with A to Z lowered; every other byte as it is.
std::string AsciiLower(std::string text);

}  // namespace updater
