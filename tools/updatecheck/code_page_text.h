// Whether a message text is written in the code page of its language:
// updater shows the bytes as they are, in the ANSI code page of a machine
// of that language.
#pragma once

#include <cstdint>
#include <string>

namespace updatecheck {

// Empty when every byte (or byte pair, in the double-byte code pages) of
// |text| is a character of |code_page|; otherwise which is not.
std::string UndefinedBytes(uint32_t code_page, const std::string& text);

// Whether |text| holds bytes above 127 that all form UTF-8 sequences: text
// saved as UTF-8, which a machine shows as other characters (é as Ã©).
bool LooksLikeUtf8(const std::string& text);

// |text|, in |code_page|, as UTF-8; a byte that is no character of the
// code page becomes U+FFFD. |text| as it is when the code page is unknown.
std::string ToUtf8(uint32_t code_page, const std::string& text);

// Whether |code_page| has one byte per character.
bool SingleByteCodePage(uint32_t code_page);

}  // namespace updatecheck
