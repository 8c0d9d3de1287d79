// Windows command lines on Linux. A program started through the seam gets
// its Windows command line split into arguments by the rules of the Windows
// C runtime, and the whole line itself through the environment variable
// PLATFORM_COMMAND_LINE; asking for its command line, it gets that line
// when it matches its arguments, else its arguments joined back so that
// splitting the result gives them again. Arguments and lines here are the
// system's text (UTF-8), as a Linux program receives them; the entries
// hand the programs ANSI text.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The environment variable that carries the exact command line to a child.
extern const char kCommandLineVariable[];

// Splits as the Windows C runtime does. The program name (argv[0]) ends at
// the first blank outside quotes and takes no escapes; it is there even
// when empty. In the other arguments 2n backslashes before a quote are n
// backslashes and the quote opens or closes a quoted part, 2n+1 are n and a
// literal quote, backslashes elsewhere are literal, and "" inside a quoted
// part is a literal quote that keeps the part open.
std::vector<std::string> SplitCommandLine(const std::string& command_line);
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The text after the program name and the blanks after it, as a Windows
// program's entry gets it (WinMain): the name ends at the first blank or
// control character outside quotes.
std::string CommandLineTail(const std::string& command_line);

// Records the arguments of this process (called by the entry object at
// start) and takes kCommandLineVariable out of the environment, so that it
// reaches no program started otherwise.
void RecordArguments(int argc, char** argv);
const std::vector<std::string>& RecordedArguments();
// The command line of this process: the one its starter gave when that
// splits into the recorded arguments, else the arguments joined back.
const std::string& RecordedCommandLine();

}  // namespace platform
