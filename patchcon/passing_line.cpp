#include "patchcon/passing_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "patchcon/program_state.h"
#include "platform/console.h"

namespace patchcon {
namespace {

// The characters of the passing line shown, 0 when none is.
size_t shownLength = 0;

// Where the console shows what patchcon writes: standard output when it is
// the console, else the console screen.
void WriteWhereTheConsoleShows(const std::string& text) {
  if (outputRedirected) {
    WriteToConsoleScreen(text.c_str());
  } else {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

bool IsPassingLine(const char* text) {
  const size_t length = std::strlen(text);
  return length > 0 && text[length - 1] == '\r' && std::strchr(text, '\n') == nullptr;
}

void ShowPassingLine(const char* text) {
  std::string line(text, std::strlen(text) - 1);
  const size_t visible = line.size();
  if (visible < shownLength) line.append(shownLength - visible, ' ');
  WriteWhereTheConsoleShows(line + '\r');
  shownLength = visible;
}

void ClearPassingLine() {
  if (shownLength == 0) return;
  WriteWhereTheConsoleShows(std::string(shownLength, ' ') + '\r');
  shownLength = 0;
}

void WriteToConsoleScreen(const char* text) {
  platform::Console& console = platform::Consoles();
  const platform::Handle screen = console.OpenConsoleOutput();
  if (screen == platform::kInvalidHandle) return;
  uint32_t written = 0;
  console.WriteConsole(screen, text, static_cast<uint32_t>(std::strlen(text)), &written);
  console.CloseConsole(screen);
}

}  // namespace patchcon
