/*
 * Converts between UTF-8 and the code page of a language, always by way of UTF-16 and the
 * platform's two conversion calls. EncodeCharacter goes from UTF-8 one character at a time, so
 * that a caller can report the exact character that fails; CodePageToUtf8 takes a whole text the
 * other way. Both end in FromUtf16, which refuses substitutes instead of passing them on.
 */
#include "tools/strings/text_encoding.h"

#include <vector>

#include "platform/code_page.h"
#include "platform/win32_values.h"

namespace strings_tool {
namespace {

// UTF-8 bytes of a character with this first byte; 0 when none starts so.
size_t Utf8Length(unsigned char lead) {
  // Bytes 80 to BF only continue a character, C0 and C1 could only start overlong forms, and
  // anything above F4 would pass U+10FFFF, so all of these give 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// |wide| in |code_page| without best-fit look-alikes; false when a
// character has no bytes there.
bool FromUtf16(const char16_t* wide, int units, uint32_t code_page,
               std::string* bytes) {
  // UTF-8 needs a branch of its own: Windows rejects the no-best-fit flag and a used-default
  // pointer for this code page.
  if (code_page == platform::kCpUtf8) {
    const int size = platform::WideCharToMultiByte(code_page, 0, wide, units,
                                                   nullptr, 0, nullptr, nullptr);
    bytes->assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
    return size > 0 &&
           platform::WideCharToMultiByte(code_page, 0, wide, units, bytes->data(),
                                         size, nullptr, nullptr) == size;
  }
  bool used_default = false;
  // The first call has no buffer and only measures; the second must then write exactly that many
  // bytes.
  const int size = platform::WideCharToMultiByte(
      code_page, platform::kWcNoBestFitChars, wide, units, nullptr, 0, nullptr,
      &used_default);
  bytes->assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
  // A character missing from the code page does not make the call fail but is replaced by a
  // default one, so the flag has to be checked as well. On false, the output may hold such
  // replacements.
  return size > 0 &&
         platform::WideCharToMultiByte(code_page, platform::kWcNoBestFitChars,
                                       wide, units, bytes->data(), size, nullptr,
                                       &used_default) == size &&
         !used_default;
}

}  // namespace

// LanguageCodePage in tools/updatecheck/code_page_text.cpp holds the same mapping, so a language
// added here belongs there too.
uint32_t CodePageOf(strings::LanguageCode code) {
  switch (code) {
    case 15: return 932;   // Japanese
    case 16: return 1250;  // Polish
    case 17: return 936;   // Simplified Chinese
    case 18: return 950;   // Traditional Chinese
    case 19: return 874;   // Thai
    case 20: return 949;   // Korean
    default: return 1252;  // English and the other Western languages
  }
}

// Needs at least one byte in the text, since the first is read before the size is looked at.
CharacterFit EncodeCharacter(const char* text, size_t size, uint32_t code_page,
                             size_t* length, uint32_t* code_point,
                             std::string* bytes) {
  *length = Utf8Length(static_cast<unsigned char>(text[0]));
  *code_point = 0;
  // One character takes at most two units. For a pair the code point is put together from both:
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  char16_t wide[2];
  // A character cut off by the end of the text is refused here, before the platform could read
  // past it.
  const int units =
      *length == 0 || *length > size
          ? 0
          : platform::MultiByteToWideChar(platform::kCpUtf8,
                                          platform::kMbErrInvalidChars, text,
                                          static_cast<int>(*length), wide, 2);
  if (units <= 0) {
    *length = 1;
    // With the length back at 1, a caller can step over the bad byte and go on; the output bytes
    // are left untouched.
    return CharacterFit::kNotUtf8;
  }
  *code_point = units == 2 ? 0x10000 + ((wide[0] - 0xD800u) << 10) + (wide[1] - 0xDC00u)
                           : wide[0];
  return FromUtf16(wide, units, code_page, bytes) ? CharacterFit::kFits
                                                  : CharacterFit::kNotInCodePage;
}

bool CodePageToUtf8(const std::string& text, uint32_t code_page,
                    std::string* utf8) {
  utf8->clear();
  // The platform reports 0 units for an empty input, which would look like a failure below.
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int units = platform::MultiByteToWideChar(
      code_page, platform::kMbErrInvalidChars, text.data(), length, nullptr, 0);
  if (units <= 0) return false;
  std::vector<char16_t> wide(static_cast<size_t>(units));
  std::string again;
  // The steps run in order: convert, convert back and compare, and only then fill the output, so a
  // text that does not survive the round trip leaves it empty.
  return platform::MultiByteToWideChar(code_page, platform::kMbErrInvalidChars,
                                       text.data(), length, wide.data(),
                                       units) == units &&
         FromUtf16(wide.data(), units, code_page, &again) && again == text &&
         FromUtf16(wide.data(), units, platform::kCpUtf8, utf8);
}

}  // namespace strings_tool
