#include "tools/updatecheck/code_page_text.h"

#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "platform/win32_values.h"

namespace updatecheck {
namespace {

bool In(unsigned byte, unsigned low, unsigned high) {
  return byte >= low && byte <= high;
}

// Bytes above 127 that stand alone and that the single-byte code page
// leaves undefined.
bool SingleByteUndefined(uint32_t code_page, unsigned byte) {
  // The default stands for 1252, so a page added to SingleByteCodePage needs a case here or it
  // gets the gaps of 1252.
  switch (code_page) {
    case 1250:
      return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 ||
             byte == 0x98;
    case 874:
      return In(byte, 0x81, 0x84) || In(byte, 0x86, 0x90) ||
             In(byte, 0x98, 0x9F) || In(byte, 0xDB, 0xDE) ||
             In(byte, 0xFC, 0xFF);
    default:  // 1252
      return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
             byte == 0x9D;
  }
}

// All double-byte pages but 932 share one lead range; 932 leaves out A1 to DF, which are single
// characters there.
bool LeadByte(uint32_t code_page, unsigned byte) {
  if (code_page == 932) return In(byte, 0x81, 0x9F) || In(byte, 0xE0, 0xFC);
  return In(byte, 0x81, 0xFE);
}

// Trail bytes may be ASCII values, such as 5C, the backslash, in 932.
bool TrailByte(uint32_t code_page, unsigned byte) {
  switch (code_page) {
    case 932:
      return In(byte, 0x40, 0x7E) || In(byte, 0x80, 0xFC);
    case 950:
      return In(byte, 0x40, 0x7E) || In(byte, 0xA1, 0xFE);
    case 949:
      return In(byte, 0x41, 0x5A) || In(byte, 0x61, 0x7A) ||
             In(byte, 0x81, 0xFE);
    default:  // 936
      return In(byte, 0x40, 0x7E) || In(byte, 0x80, 0xFE);
  }
}

// A byte above 127 that is a character on its own in a double-byte code
// page: the half-width katakana of 932, the euro sign of 936.
bool DoubleByteSingle(uint32_t code_page, unsigned byte) {
  return (code_page == 932 && In(byte, 0xA1, 0xDF)) ||
         (code_page == 936 && byte == 0x80);
}

std::string Hex(unsigned byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

std::string ToUtf8(uint32_t code_page, const std::string& text) {
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  const int wide_size = platform::MultiByteToWideChar(
      code_page, 0, text.data(), length, nullptr, 0);
  if (wide_size == 0) return text;
  std::u16string wide(static_cast<size_t>(wide_size), u'\0');
  platform::MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(),
                                wide_size);
  const int size = platform::WideCharToMultiByte(
      platform::kCpUtf8, 0, wide.data(), wide_size, nullptr, 0, nullptr,
      nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  if (size == 0 ||
      platform::WideCharToMultiByte(platform::kCpUtf8, 0, wide.data(),
                                    wide_size, utf8.data(), size, nullptr,
                                    nullptr) != size)
    return text;
  return utf8;
}

bool SingleByteCodePage(uint32_t code_page) {
  return code_page == 1252 || code_page == 1250 || code_page == 874;
}

// An empty result means that no undefined byte was found; otherwise the position is a byte offset
// from 0.
std::string UndefinedBytes(uint32_t code_page, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    if (SingleByteCodePage(code_page)) {
      if (SingleByteUndefined(code_page, byte))
        return "byte " + Hex(byte) + " at " + std::to_string(i);
      continue;
    }
    if (DoubleByteSingle(code_page, byte)) continue;
    // A missing second byte becomes 0, which lies outside every trail range, so a lead byte at the
    // end of the text is reported.
    const unsigned trail =
        i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (!LeadByte(code_page, byte) || !TrailByte(code_page, trail)) {
      return "byte " + Hex(byte) + " at " + std::to_string(i) +
             (LeadByte(code_page, byte) ? " without a valid second byte" : "");
    }
    // Steps over the trail byte, which would otherwise be judged as a character of its own: in 932
    // the pair 83 5C is one character.
    ++i;
  }
  return "";
}

// Plain ASCII gives false, because it reads the same in either encoding; at least one multibyte
// sequence is needed, and a single malformed one rules the text out.
bool LooksLikeUtf8(const std::string& text) {
  bool multibyte = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    size_t length = 0;
    if (In(byte, 0xC2, 0xDF)) {
      length = 2;
    } else if (In(byte, 0xE0, 0xEF)) {
      length = 3;
    } else if (In(byte, 0xF0, 0xF4)) {
      length = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text does not count, and the check keeps the loop below
    // inside the text.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if (!In(static_cast<unsigned char>(text[i + k]), 0x80, 0xBF))
        return false;
    }
    multibyte = true;
    // The loop itself adds the last step: after C3 A9 the index moves by 1 here and by 1 there.
    i += length - 1;
  }
  return multibyte;
}

}  // namespace updatecheck
