// ANSI text on the user's terminal. The programs hold and write text in the
// ANSI code page (Windows-1252 here), while terminals mostly take UTF-8:
// text shown on a terminal whose encoding is UTF-8 is converted for display,
// and what is typed on it back to ANSI. Files and pipes get and give the
// bytes as they are. The terminal's encoding is that of the user's locale
// (LC_ALL, else LC_CTYPE, else LANG), read without changing the program's
// own locale.
#pragma once

#include <string>

namespace platform {

// True when |fd| is a terminal whose encoding is UTF-8.
bool IsUtf8Terminal(int fd);

// ANSI text as it shows on a UTF-8 terminal.
std::string AnsiToUtf8(const std::string& ansi);
// Text typed on a UTF-8 terminal in ANSI; a character that the code page
// lacks, or a byte that is not UTF-8, becomes '?'.
std::string Utf8ToAnsi(const std::string& utf8);

// For console programs, at start: standard output and standard error,
// where they are UTF-8 terminals, become streams that convert what the
// program writes (standard error unbuffered, standard output by lines, as
// on a terminal).
void ShowStandardOutputsOnTerminal();

}  // namespace platform
