// Program entries. A program defines one of these; the backend's entry
// object (main, or WinMain for a window-system program) records the
// command line and calls it. Its result is the process exit code.
#pragma once

#include <string>

// A window-system program: receives the command-line text that follows the
// program name and the blanks after it, as WinMain's command-line argument.
int GuiProgramMain(const std::string& command_text);

// A console program: asks the console seam for its command line.
int ConsoleProgramMain();
