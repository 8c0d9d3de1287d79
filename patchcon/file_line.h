// The line that patchcon prints for each file that the engine reports.
#pragma once

#include <string>

#include "patchcon/engine.h"

namespace patchcon {

// Shown for a name that the engine did not give (a null pointer).
extern const char kNoName[];

// The name in the ANSI code page, whole however long it is; a character
// without an ANSI form becomes the default character. kNoName for null.
std::string AnsiName(const char16_t* name);

// "<source> -> <target> (<S><R><B>)\n", or "<source> -> NULL (...)\n"
// without a target; each letter is upper case when its flag is set.
std::string FileLine(const FileLineRecord& record);

}  // namespace patchcon
