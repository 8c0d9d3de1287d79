// The command line that patchcon hands to the engine.
#pragma once

#include <string>

namespace patchcon {

// Converts the whole command line to the ANSI code page; a character
// without an ANSI form becomes the default character. The result is as
// long as the line needs. False when the conversion fails.
bool AnsiCommandLine(const std::u16string& wide, std::string* ansi);

// The command tail: the text from the first space (code 32) on, that space
// included; the empty string when there is no space. When the line starts
// with a quote, the program path is quoted (it holds a blank) and the tail
// is the text after its closing quote, or empty without one. Tabs, and
// quotes after the program path, have no meaning here. Points into
// |command_line|.
const char* CommandTail(const std::string& command_line);

}  // namespace patchcon
