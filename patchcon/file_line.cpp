/*
 * Converts the engine's UTF-16 names to ANSI in two passes, one to measure and one to fill, and
 * joins them with the flags into a line.
 */
#include "patchcon/file_line.h"

#include "platform/code_page.h"
#include "platform/win32_values.h"

namespace patchcon {

const char kNoName[] = "<no name>";

std::string AnsiName(const char16_t* name) {
  if (name == nullptr) return kNoName;
  constexpr uint32_t kFlags =
      platform::kWcCompositeCheck | platform::kWcDefaultChar;
  const int size = platform::WideCharToMultiByte(
      platform::kCpAcp, kFlags, name, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes the size count the terminator: "abc" measures 4, and three characters
  // remain after pop_back.
  std::string ansi(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size <= 0 ||
      platform::WideCharToMultiByte(platform::kCpAcp, kFlags, name, -1,
                                    &ansi[0], size, nullptr, nullptr) != size) {
    return kNoName;
  }
  ansi.pop_back();  // the terminator
  return ansi;
}

std::string FileLine(const FileLineRecord& record) {
  std::string line = AnsiName(record.source) + " -> ";
  line += record.target != nullptr ? AnsiName(record.target) : "NULL";
  line += " (";
  // The letters go S, R, B, although the record holds flag_r first.
  line += record.flag_s != 0 ? 'S' : 's';
  line += record.flag_r != 0 ? 'R' : 'r';
  line += record.flag_b != 0 ? 'B' : 'b';
  line += ")\n";
  return line;
}

}  // namespace patchcon
