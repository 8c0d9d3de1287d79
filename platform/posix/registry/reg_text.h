// The quoted texts of Wine's registry files: names and string data are
// UTF-16, written in ASCII with C-like escapes (\\, \", \n, \t, ..., octal
// for other controls) and \x followed by up to four hex digits for units
// above 0x7F. A delimiter of the surrounding syntax is escaped too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Reads the escaped text that starts at |*pos| up to the unescaped |close|
// character, into |text|; |*pos| is left just past |close|. Bytes above
// 0x7F are taken as UTF-8. False when the text is unterminated, an escape is
// incomplete or the UTF-8 is invalid.
bool ReadRegText(std::string_view line, size_t* pos, char close,
                 std::u16string* text);

// Appends |text| escaped, with |escape1| and |escape2| escaped as well. A
// zero unit at the very end (a string's terminator) is not written.
void WriteRegText(std::u16string_view text, char escape1, char escape2,
                  std::string* out);

// UTF-16 units as the little-endian bytes of a value, and back (an odd last
// byte is no unit and is left out).
std::string Utf16Bytes(std::u16string_view units);
std::u16string Utf16Units(std::string_view bytes);

// Upper case for matching names without regard to case.
char16_t FoldCase(char16_t unit);
std::u16string FoldCase(std::u16string_view text);

}  // namespace platform
