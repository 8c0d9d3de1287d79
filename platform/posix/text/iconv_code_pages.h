// The Windows code pages of the other languages (the Central European,
// Cyrillic, Greek, Turkish, Hebrew, Arabic, Baltic and Vietnamese ones, Thai
// 874, and the double-byte 932, 936, 949 and 950) through the system's
// iconv, for the stand-in's text conversions.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The iconv name of |code_page|, or null when it is none of these.
const char* IconvCodePageName(uint32_t code_page);

// |text| in the code page |name| as UTF-16. A byte sequence that the code
// page does not define gives false when |stop_at_invalid| is set, and
// otherwise becomes U+FFFD, one for each byte.
bool IconvToUtf16(const char* name, const std::string& text,
                  bool stop_at_invalid, std::u16string* wide);

// One character (|count| units: one, or a surrogate pair) in the code page
// |name|; false when the code page has no bytes for it.
bool IconvCharacterFromUtf16(const char* name, const char16_t* units,
                             size_t count, std::string* bytes);

}  // namespace platform
