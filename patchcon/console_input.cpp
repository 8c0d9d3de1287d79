#include "patchcon/console_input.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"

namespace patchcon {
namespace {

// The second code of the last function or cursor key, or -1.
int pendingKeyCode = -1;

// Virtual keys without a character that give a code: the cursor block
// (page up to down arrow, insert, delete) and the function keys F1 to F12.
bool GivesCode(uint16_t virtual_key) {
  return (virtual_key >= 0x21 && virtual_key <= 0x28) || virtual_key == 0x2D ||
         virtual_key == 0x2E || (virtual_key >= 0x70 && virtual_key <= 0x7B);
}

// The code of a key-down record, or -1 for a key that gives none.
int KeyCode(const platform::InputRecord& record) {
  if (record.ascii_char != 0)
    return static_cast<unsigned char>(record.ascii_char);
  if (!GivesCode(record.virtual_key_code)) return -1;
  pendingKeyCode = record.virtual_scan_code & 0xFF;
  return (record.control_key_state & platform::kEnhancedKey) ? 0xE0 : 0;
}

}  // namespace

LineRead ReadLine(char* buffer, size_t size) {
  platform::Console& console = platform::Consoles();
  std::string line;
  bool fits = true;
  int c = console.ReadStandardInputChar();
  if (c == EOF) return LineRead::kEndOfInput;
  for (; c != EOF && c != '\n'; c = console.ReadStandardInputChar()) {
    if (line.size() + 1 < size)
      line += static_cast<char>(c);
    else
      fits = false;
  }
  if (!fits) return LineRead::kTooLong;
  std::memcpy(buffer, line.c_str(), line.size() + 1);
  return LineRead::kLine;
}

int ReadKey() {
  if (pendingKeyCode >= 0) {
    const int code = pendingKeyCode;
    pendingKeyCode = -1;
    return code;
  }
  platform::Console& console = platform::Consoles();
  const platform::Handle input = console.OpenConsoleInput();
  if (input == platform::kInvalidHandle) return -1;
  uint32_t mode = 0;
  const bool had_mode = console.GetConsoleMode(input, &mode);
  console.SetConsoleMode(input, 0);
  int code = -1;
  platform::InputRecord record;
  while (code < 0 && console.ReadConsoleInput(input, &record)) {
    if (record.event_type == platform::kKeyEvent && record.key_down)
      code = KeyCode(record);
  }
  if (had_mode) console.SetConsoleMode(input, mode);
  console.CloseConsole(input);
  return code;
}

}  // namespace patchcon
