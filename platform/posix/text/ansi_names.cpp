#include "platform/posix/text/ansi_names.h"

#include <cstdint>

#include "platform/posix/text/cp1252.h"

namespace platform {
namespace {

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

void AppendUtf8(char16_t unit, std::string* out) {
  if (unit < 0x80) {
    out->push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out->push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

// Decodes the UTF-8 sequence at |text|[*at], moving *at past it; false for
// a byte that does not start a valid sequence (*at then moves by one).
bool NextCodePoint(const std::string& text, size_t* at, uint32_t* code) {
  const uint8_t first = static_cast<uint8_t>(text[*at]);
  size_t length = first < 0x80 ? 1 : first >= 0xC2 && first < 0xE0 ? 2
                  : first >= 0xE0 && first < 0xF0 ? 3
                  : first >= 0xF0 && first < 0xF5 ? 4 : 0;
  if (length == 0 || *at + length > text.size()) {
    ++*at;
    return false;
  }
  uint32_t value = length == 1 ? first : first & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(text[*at + i]);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return false;
    }
    value = (value << 6) | (next & 0x3F);
  }
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF ||
      (value >= 0xD800 && value < 0xE000)) {
    ++*at;
    return false;
  }
  *at += length;
  *code = value;
  return true;
}

}  // namespace

std::string LinuxNameOf(const std::string& ansi) {
  if (IsAscii(ansi)) return ansi;
  std::string name;
  for (char c : ansi) AppendUtf8(Cp1252ToUtf16(static_cast<uint8_t>(c)), &name);
  return name;
}

std::string AnsiNameOf(const std::string& linux_name) {
  if (IsAscii(linux_name)) return linux_name;
  std::string name;
  size_t at = 0;
  while (at < linux_name.size()) {
    uint32_t code = 0;
    uint8_t byte = '?';
    if (NextCodePoint(linux_name, &at, &code) && code < 0x10000) {
      Utf16ToCp1252(static_cast<char16_t>(code), &byte);
    }
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

char UpperAnsi(char c) {
  const uint8_t byte = static_cast<uint8_t>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
    return static_cast<char>(byte - 0x20);
  }
  switch (byte) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return c;
  }
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAnsi(a[i]) != UpperAnsi(b[i])) return false;
  }
  return true;
}

}  // namespace platform
