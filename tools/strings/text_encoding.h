// The code page in which the updater shows each language's texts, and the
// conversions between it and the UTF-8 of a strings source, through the
// platform's conversions (by way of UTF-16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "strings/messages/language.h"

namespace strings_tool {

// The Windows ANSI code page of |code|: 1252 for the Western languages,
// 1250 Polish, 932 Japanese, 936 Simplified Chinese, 950 Traditional
// Chinese, 874 Thai, 949 Korean.
uint32_t CodePageOf(strings::LanguageCode code);

enum class CharacterFit {
  kFits,
  kNotUtf8,        // the bytes are no UTF-8 character
  kNotInCodePage,  // the character has no bytes in the code page
};

// The one UTF-8 character at the start of |text| (|size| bytes there) in
// |code_page|: |*length| is set to the bytes it takes in |text| (1 when they
// are no UTF-8), |*code_point| to the character, and |*bytes| to its bytes
// in the code page.
CharacterFit EncodeCharacter(const char* text, size_t size, uint32_t code_page,
                             size_t* length, uint32_t* code_point,
                             std::string* bytes);

// |text|, bytes in |code_page|, as UTF-8; false when the code page does not
// define them all, or when they would not come back the same from UTF-8.
bool CodePageToUtf8(const std::string& text, uint32_t code_page,
                    std::string* utf8);

}  // namespace strings_tool
