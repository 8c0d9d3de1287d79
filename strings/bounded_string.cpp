/*
 * Keeps null-terminated text in a buffer of fixed capacity and cuts off what does not fit. Assign
 * and AppendNumber go through Append, which enforces the limit and keeps length_ in step with the
 * text.
 */
#include "strings/bounded_string.h"

#include <cstring>

namespace strings {

namespace {

unsigned char LowerAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

void BoundedString::Clear() {
  text_[0] = '\0';
  length_ = 0;
}

void BoundedString::Append(const char* text, int32_t n) {
  if (text == nullptr || n == 0) return;
  size_t count;
  // A negative |n| takes the whole string; otherwise at most |n| bytes, stopping at a null.
  if (n < 0) {
    count = std::strlen(text);
  } else {
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(n));
    count = nul ? static_cast<const char*>(nul) - text : static_cast<size_t>(n);
  }
  // One byte stays reserved for the null: capacity 8 with length 5 leaves room for 2.
  size_t room = capacity_ - 1u - length_;
  if (count > room) count = room;
  std::memmove(text_ + length_, text, count);
  length_ = static_cast<uint16_t>(length_ + count);
  text_[length_] = '\0';
}

void BoundedString::Assign(const char* text) {
  // Clearing first would erase the source.
  if (text == text_) return;
  Clear();
  Append(text, -1);
}

void BoundedString::Assign(const BoundedString& other) { Assign(other.text_); }

void BoundedString::AppendNumber(int32_t value) {
  char digits[12];
  // 64 bits, so that -2147483648 can be negated; its 11 characters and the null exactly fill
  // |digits|.
  int64_t rest = value;
  bool negative = rest < 0;
  if (negative) rest = -rest;
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) *--p = '-';
  Append(p, -1);
}

int BoundedString::CompareExact(const BoundedString& other) const {
  return std::strcmp(text_, other.text_);
}

int BoundedString::CompareNoCase(const char* text, int32_t length) const {
  int32_t shorter = length < length_ ? length : length_;
  for (int32_t i = 0; i < shorter; ++i) {
    int a = LowerAscii(static_cast<unsigned char>(text_[i]));
    int b = LowerAscii(static_cast<unsigned char>(text[i]));
    if (a != b) return a - b;
  }
  return length_ - length;
}

}  // namespace strings
