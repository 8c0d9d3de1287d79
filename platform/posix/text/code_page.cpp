// Text conversions of the stand-in. Its ANSI code page is 1252; UTF-8
// (65001) and the code pages of iconv_code_pages.h are offered as well.
// What Win32 does and this does not: no best-fit mapping (a character
// without bytes in the code page always becomes the default character, as
// with WC_NO_BEST_FIT_CHARS); MB_COMPOSITE / MB_USEGLYPHCHARS are refused
// as invalid flags; the iconv code pages take no flags when converting to
// them but WC_NO_BEST_FIT_CHARS, and turn each byte that they do not define
// into U+FFFD.
#include "platform/code_page.h"

#include <string>

#include "platform/last_error.h"
#include "platform/posix/text/cp1252.h"
#include "platform/posix/text/iconv_code_pages.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr uint32_t kCp1252 = 1252;
constexpr uint32_t kCpThreadAcp = 3;
constexpr char16_t kReplacement = 0xFFFD;

enum class Charset { kCp1252, kUtf8, kIconv, kUnknown };

Charset CharsetOf(uint32_t code_page) {
  if (code_page == kCpAcp || code_page == kCpThreadAcp || code_page == kCp1252)
    return Charset::kCp1252;
  if (code_page == kCpUtf8) return Charset::kUtf8;
  if (IconvCodePageName(code_page) != nullptr) return Charset::kIconv;
  return Charset::kUnknown;
}

int Fail(uint32_t error) {
  SetLastError(error);
  return 0;
}

// Hands |converted| to the caller's buffer as Win32 does: the size needed
// for a capacity of 0, else all of it or nothing.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int capacity) {
  const int size = static_cast<int>(converted.size());
  if (capacity == 0) return size;
  if (size > capacity) return Fail(kErrorInsufficientBuffer);
  converted.copy(out, converted.size());
  return size;
}

// Decodes UTF-8; every maximal ill-formed part becomes U+FFFD. False when
// there was one.
bool DecodeUtf8(const unsigned char* text, size_t size, std::u16string* wide) {
  bool valid = true;
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
      wide->push_back(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    size_t taken = 1;
    while (length > 0 && taken < length && i + taken < size) {
      const unsigned char next = text[i + taken];
      const bool fits = taken == 1 ? next >= low && next <= high
                                   : next >= 0x80 && next <= 0xBF;
      if (!fits) break;
      code = (code << 6) | (next & 0x3F);
      ++taken;
    }
    if (length == 0 || taken < length) {
      valid = false;
      wide->push_back(kReplacement);
    } else if (code >= 0x10000) {
      code -= 0x10000;
      wide->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      wide->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      wide->push_back(static_cast<char16_t>(code));
    }
    i += taken;
  }
  return valid;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD. False when
// there was one.
bool EncodeUtf8(const char16_t* wide, size_t size, std::string* text) {
  bool valid = true;
  for (size_t i = 0; i < size; ++i) {
    uint32_t code = wide[i];
    if (IsHighSurrogate(wide[i]) && i + 1 < size && IsLowSurrogate(wide[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(wide[i]) || IsLowSurrogate(wide[i])) {
      valid = false;
      code = kReplacement;
    }
    if (code < 0x80) {
      text->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text->push_back(static_cast<char>(0xC0 | (code >> 6)));
      text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      text->push_back(static_cast<char>(0xE0 | (code >> 12)));
      text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text->push_back(static_cast<char>(0xF0 | (code >> 18)));
      text->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return valid;
}

bool IsNonSpacingMark(char16_t unit) { return unit >= 0x0300 && unit <= 0x036F; }

// The letters of code page 1252 that are a base letter and a mark.
struct Composition {
  char16_t mark;
  const char16_t* bases;
  const char16_t* composed;
};
constexpr Composition kCompositions[] = {
    {0x0300, u"AEIOUaeiou", u"ÀÈÌÒÙàèìòù"},
    {0x0301, u"AEIOUYaeiouy", u"ÁÉÍÓÚÝáéíóúý"},
    {0x0302, u"AEIOUaeiou", u"ÂÊÎÔÛâêîôû"},
    {0x0303, u"ANOano", u"ÃÑÕãñõ"},
    {0x0308, u"AEIOUYaeiouy", u"ÄËÏÖÜŸäëïöüÿ"},
    {0x030A, u"Aa", u"Åå"},
    {0x030C, u"SZsz", u"ŠŽšž"},
    {0x0327, u"Cc", u"Çç"},
};

bool Compose(char16_t base, char16_t mark, char16_t* composed) {
  for (const Composition& c : kCompositions) {
    if (c.mark != mark) continue;
    for (int i = 0; c.bases[i] != 0; ++i) {
      if (c.bases[i] == base) {
        *composed = c.composed[i];
        return true;
      }
    }
  }
  return false;
}

std::string EncodeCp1252(const char16_t* wide, size_t size, uint32_t flags,
                         char default_char, bool* used_default) {
  std::string text;
  auto put = [&](char16_t unit) {
    uint8_t byte = 0;
    if (Utf16ToCp1252(unit, &byte)) {
      text.push_back(static_cast<char>(byte));
    } else {
      text.push_back(default_char);
      *used_default = true;
    }
  };
  for (size_t i = 0; i < size; ++i) {
    const char16_t unit = wide[i];
    if ((flags & kWcCompositeCheck) && i + 1 < size &&
        IsNonSpacingMark(wide[i + 1])) {
      char16_t composed = 0;
      if (Compose(unit, wide[i + 1], &composed)) {
        put(composed);
        ++i;
        continue;
      }
      if (flags & kWcDefaultChar) {
        text.push_back(default_char);
        *used_default = true;
        ++i;
        continue;
      }
      if (flags & kWcDiscardNs) {
        put(unit);
        ++i;
        continue;
      }
      // WC_SEPCHARS, the default: base and mark each on their own.
    }
    if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(wide[i + 1]))
      ++i;  // one character, one default character
    put(unit);
  }
  return text;
}

std::string EncodeIconv(const char* name, const char16_t* wide, size_t size,
                        char default_char, bool* used_default) {
  std::string text, bytes;
  for (size_t i = 0; i < size; ++i) {
    const size_t count =
        IsHighSurrogate(wide[i]) && i + 1 < size && IsLowSurrogate(wide[i + 1])
            ? 2
            : 1;
    if (IconvCharacterFromUtf16(name, wide + i, count, &bytes)) {
      text += bytes;
    } else {
      text.push_back(default_char);
      *used_default = true;
    }
    i += count - 1;
  }
  return text;
}

size_t WideLength(const char16_t* wide) {
  size_t n = 0;
  while (wide[n] != 0) ++n;
  return n;
}

}  // namespace

uint32_t GetACP() { return kCp1252; }

int MultiByteToWideChar(uint32_t code_page, uint32_t flags, const char* text,
                        int length, char16_t* wide, int capacity) {
  const Charset charset = CharsetOf(code_page);
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (wide == nullptr && capacity != 0) || charset == Charset::kUnknown)
    return Fail(kErrorInvalidParameter);
  const uint32_t allowed = charset == Charset::kCp1252
                               ? kMbPrecomposed | kMbErrInvalidChars
                               : kMbErrInvalidChars;
  if (flags & ~allowed) return Fail(kErrorInvalidFlags);
  const size_t size = length == -1 ? std::char_traits<char>::length(text) + 1
                                   : static_cast<size_t>(length);
  std::u16string converted;
  if (charset == Charset::kUtf8) {
    const bool valid = DecodeUtf8(reinterpret_cast<const unsigned char*>(text),
                                  size, &converted);
    if (!valid && (flags & kMbErrInvalidChars))
      return Fail(kErrorNoUnicodeTranslation);
  } else if (charset == Charset::kIconv) {
    if (!IconvToUtf16(IconvCodePageName(code_page), std::string(text, size),
                      (flags & kMbErrInvalidChars) != 0, &converted))
      return Fail(kErrorNoUnicodeTranslation);
  } else {
    converted = Cp1252ToUtf16(std::string(text, size));
  }
  return Deliver(converted, wide, capacity);
}

int WideCharToMultiByte(uint32_t code_page, uint32_t flags,
                        const char16_t* wide, int length, char* text,
                        int capacity, const char* default_char,
                        bool* used_default) {
  const Charset charset = CharsetOf(code_page);
  if (wide == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (text == nullptr && capacity != 0) || charset == Charset::kUnknown)
    return Fail(kErrorInvalidParameter);
  const size_t size =
      length == -1 ? WideLength(wide) + 1 : static_cast<size_t>(length);
  std::string converted;
  if (charset == Charset::kUtf8) {
    if (default_char != nullptr || used_default != nullptr)
      return Fail(kErrorInvalidParameter);
    if (flags & ~kWcErrInvalidChars) return Fail(kErrorInvalidFlags);
    const bool valid = EncodeUtf8(wide, size, &converted);
    if (!valid && (flags & kWcErrInvalidChars))
      return Fail(kErrorNoUnicodeTranslation);
    return Deliver(converted, text, capacity);
  }
  bool used = false;
  const char fallback = default_char != nullptr ? *default_char : '?';
  if (charset == Charset::kIconv) {
    if (flags & ~kWcNoBestFitChars) return Fail(kErrorInvalidFlags);
    converted = EncodeIconv(IconvCodePageName(code_page), wide, size, fallback,
                            &used);
  } else {
    if (flags & ~(kWcCompositeCheck | kWcDefaultChar | kWcDiscardNs |
                  kWcSepChars | kWcNoBestFitChars))
      return Fail(kErrorInvalidFlags);
    converted = EncodeCp1252(wide, size, flags, fallback, &used);
  }
  const int result = Deliver(converted, text, capacity);
  if (result != 0 && used_default != nullptr) *used_default = used;
  return result;
}

}  // namespace platform
