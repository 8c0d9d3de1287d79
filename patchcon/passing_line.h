// Passing lines: the engine's progress on a long piece of work, a notice
// that ends in a carriage return and holds no line feed ("  42%\r"). Each
// takes the place of the one before on the console: on standard output
// when that is the console, else on the console screen, never in a
// redirected output, where a log would pile them up. Before anything else
// is written, the line shown is blanked, so that no part of it stays
// beside a shorter text.
#pragma once

namespace patchcon {

bool IsPassingLine(const char* text);
// Shows |text| (a passing line) in place of the one shown before.
void ShowPassingLine(const char* text);
// Blanks the passing line shown, if any; the next text starts where it
// started.
void ClearPassingLine();

// Writes |text| straight to the console's screen, past any redirection;
// nothing without a console.
void WriteToConsoleScreen(const char* text);

}  // namespace patchcon
