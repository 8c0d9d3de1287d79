/*
 * Converts a UTF-16 command line to ANSI bytes and, as a separate step, finds where the text after
 * the program path begins.
 */
#include "patchcon/command_tail.h"

#include "platform/code_page.h"
#include "platform/win32_values.h"

namespace patchcon {

bool AnsiCommandLine(const std::u16string& wide, std::string* ansi) {
  constexpr uint32_t kFlags =
      platform::kWcCompositeCheck | platform::kWcDefaultChar;
  // With length -1 and no buffer, the call returns the bytes needed, terminator included.
  const int size = platform::WideCharToMultiByte(
      platform::kCpAcp, kFlags, wide.c_str(), -1, nullptr, 0, nullptr,
      nullptr);
  if (size <= 0) return false;
  std::string converted(static_cast<size_t>(size), '\0');
  if (platform::WideCharToMultiByte(platform::kCpAcp, kFlags, wide.c_str(), -1,
                                    &converted[0], size, nullptr,
                                    nullptr) != size) {
    return false;
  }
  // Drops that terminator from the string's length.
  converted.resize(converted.find('\0'));
  *ansi = converted;
  return true;
}

const char* CommandTail(const std::string& command_line) {
  if (!command_line.empty() && command_line[0] == '"') {
    // Searching from 1 skips the opening quote. In "a b" x, quotes included, the closing one is at
    // 4 and the tail starts at 5.
    const size_t closing = command_line.find('"', 1);
    return closing == std::string::npos ? ""
                                        : command_line.c_str() + closing + 1;
  }
  const size_t space = command_line.find(' ');
  return space == std::string::npos ? "" : command_line.c_str() + space;
}

}  // namespace patchcon
