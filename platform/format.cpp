/*
 * Rewrites the size prefix of printf conversions: it finds each percent sign, steps over flags,
 * width and precision, and swaps the prefix in place when it follows at once.
 */
#include "platform/format.h"

#include <cctype>
#include <cstring>

namespace platform {
namespace {

bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsWidthOrPrecision(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '*';
}

}  // namespace

std::string ReplaceSizePrefix(const char* format, const char* from,
                              const char* to) {
  std::string text(format);
  const size_t from_length = std::strlen(from);
  const size_t to_length = std::strlen(to);
  size_t i = 0;
  while ((i = text.find('%', i)) != std::string::npos) {
    ++i;
    if (i < text.size() && text[i] == '%') {
      ++i;
      continue;
    }
    while (i < text.size() && IsFlag(text[i])) ++i;
    while (i < text.size() && IsWidthOrPrecision(text[i])) ++i;
    // A format cut short, like "%5", leaves i at size(); compare accepts that position and sees an
    // empty rest, so nothing is replaced.
    if (text.compare(i, from_length, from) == 0) {
      text.replace(i, from_length, to);
      i += to_length;
    }
  }
  return text;
}

}  // namespace platform
