#include "platform/posix/registry/reg_text.h"

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence at |*pos| into |text|.
bool ReadUtf8(std::string_view line, size_t* pos, std::u16string* text) {
  const uint8_t lead = static_cast<uint8_t>(line[*pos]);
  int extra;
  uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return false;
  }
  if (line.size() - *pos <= static_cast<size_t>(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = static_cast<uint8_t>(line[*pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return false;
  }
  if (code >= 0x10000) {
    code -= 0x10000;
    text->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    text->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else {
    text->push_back(static_cast<char16_t>(code));
  }
  *pos += extra + 1;
  return true;
}

// Reads the escape whose backslash is at |*pos|.
bool ReadEscape(std::string_view line, size_t* pos, std::u16string* text) {
  size_t at = *pos + 1;
  if (at >= line.size()) return false;
  const char c = line[at];
  uint32_t unit = 0;
  if (c == 'x') {
    int digits = 0;
    for (++at; digits < 4 && at < line.size() && HexDigit(line[at]) >= 0;
         ++at, ++digits) {
      unit = unit * 16 + HexDigit(line[at]);
    }
    if (digits == 0) return false;
  } else if (c >= '0' && c <= '7') {
    for (int digits = 0;
         digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7';
         ++at, ++digits) {
      unit = unit * 8 + (line[at] - '0');
    }
  } else {
    static constexpr char kNames[] = "abtnvfre";
    static constexpr char kUnits[] = {7, 8, 9, 10, 11, 12, 13, 27};
    unit = static_cast<uint8_t>(c);
    for (int i = 0; kNames[i] != '\0'; ++i) {
      if (kNames[i] == c) unit = static_cast<uint8_t>(kUnits[i]);
    }
    if (static_cast<uint8_t>(c) >= 0x80) return false;
    ++at;
  }
  text->push_back(static_cast<char16_t>(unit));
  *pos = at;
  return true;
}

bool IsAsciiHexDigit(char16_t unit) {
  return unit < 0x80 && HexDigit(static_cast<char>(unit)) >= 0;
}

}  // namespace

bool ReadRegText(std::string_view line, size_t* pos, char close,
                 std::u16string* text) {
  size_t at = *pos;
  while (at < line.size()) {
    const char c = line[at];
    if (c == close) {
      *pos = at + 1;
      return true;
    }
    if (c == '\\') {
      if (!ReadEscape(line, &at, text)) return false;
    } else if (static_cast<uint8_t>(c) >= 0x80) {
      if (!ReadUtf8(line, &at, text)) return false;
    } else {
      text->push_back(static_cast<char16_t>(c));
      ++at;
    }
  }
  return false;
}

void WriteRegText(std::u16string_view text, char escape1, char escape2,
                  std::string* out) {
  static constexpr char kControlEscapes[] = ".......abtnvfr.............e....";
  char buffer[16];
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool last = i + 1 == text.size();
    if (unit > 0x7F) {
      const bool hex_follows = !last && IsAsciiHexDigit(text[i + 1]);
      std::snprintf(buffer, sizeof buffer, hex_follows ? "\\x%04x" : "\\x%x",
                    static_cast<unsigned>(unit));
      out->append(buffer);
    } else if (unit < 0x20) {
      if (unit == 0 && last) break;
      if (kControlEscapes[unit] != '.') {
        out->push_back('\\');
        out->push_back(kControlEscapes[unit]);
      } else {
        const bool octal_follows = !last && text[i + 1] >= u'0' &&
                                   text[i + 1] <= u'7';
        std::snprintf(buffer, sizeof buffer, octal_follows ? "\\%03o" : "\\%o",
                      static_cast<unsigned>(unit));
        out->append(buffer);
      }
    } else {
      const char c = static_cast<char>(unit);
      if (c == '\\' || c == escape1 || c == escape2) out->push_back('\\');
      out->push_back(c);
    }
  }
}

std::string Utf16Bytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::u16string Utf16Units(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(
        static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return units;
}

char16_t FoldCase(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return unit - 0x20;
  if (unit < 0x80) return unit;
  // Latin-1 letters, then the pairs of Latin Extended-A (even upper, odd
  // lower; between 0x139 and 0x148 and from 0x179 on, odd upper, even lower).
  if ((unit >= 0xE0 && unit <= 0xFE && unit != 0xF7)) return unit - 0x20;
  if (unit == 0xFF) return 0x178;
  if (unit >= 0x100 && unit <= 0x137 && (unit & 1)) return unit - 1;
  if (unit >= 0x139 && unit <= 0x148 && !(unit & 1)) return unit - 1;
  if (unit >= 0x14A && unit <= 0x177 && (unit & 1)) return unit - 1;
  if (unit >= 0x179 && unit <= 0x17E && !(unit & 1)) return unit - 1;
  if (unit == 0x192) return 0x191;
  return unit;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& unit : folded) unit = FoldCase(unit);
  return folded;
}

}  // namespace platform
