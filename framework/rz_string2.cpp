/*
 * Carries out the string operations on the std::string base, adapting what differs at the
 * interface: null pointers, 32-bit lengths and the not-found value. Contents are counted bytes, so
 * embedded NULs survive wherever a length is passed along, while the C-string forms stop at the
 * first NUL. Insert, replace and erase let the base throw std::out_of_range for a position beyond
 * the length. Formatting builds its output in a separate buffer and replaces the contents last.
 */
#include "framework/rz_string2.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/format.h"

namespace {

constexpr size_t kFirstFormatBuffer = 1024;
constexpr size_t kLargestFormatBuffer = 32768;

// npos is as wide as size_t, so it is translated explicitly instead of relying on a narrowing
// cast.
uint32_t FoundAt(size_t index) {
  return index == std::string::npos ? cIGZString::kNotFound
                                    : static_cast<uint32_t>(index);
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Zero bytes may come with any pointer, null included.
const char* BytesOrEmpty(const char* chars, uint32_t count) {
  return count == 0 ? "" : chars;
}

}  // namespace

cRZString2::cRZString2(const char* text) : std::string(OrEmpty(text)) {}

cRZString2::cRZString2(const cIGZString& other)
    : std::string(other.Chars(), other.Length()) {}

cRZString2::cRZString2(const cRZString2& other)
    : cRZUnknown<cIGZString>(other), std::string(other) {}

// Only the text is copied; the reference count belongs to this object's holders and stays.
cRZString2& cRZString2::operator=(const cRZString2& other) {
  std::string::operator=(other);
  return *this;
}

void cRZString2::AssignChars(const char* chars, uint32_t count) {
  assign(BytesOrEmpty(chars, count), count);
}

// Null leaves the contents alone here, whereas the constructor turns it into an empty string.
void cRZString2::AssignCString(const char* text) {
  if (text != nullptr) assign(text);
}

const char* cRZString2::CStr() const { return c_str(); }

const char* cRZString2::Chars() const { return c_str(); }

uint32_t cRZString2::Length() const { return static_cast<uint32_t>(size()); }

bool cRZString2::Equals(const cIGZString& other) const {
  // Comparing lengths first keeps memcmp within both strings.
  return other.Length() == size() &&
         std::memcmp(other.Chars(), data(), size()) == 0;
}

void cRZString2::Assign(const cIGZString& other) {
  AssignChars(other.Chars(), other.Length());
}

void cRZString2::Resize(uint32_t length) { resize(length, '\0'); }

cRZString2& cRZString2::AppendChars(const char* chars, uint32_t count) {
  append(BytesOrEmpty(chars, count), count);
  return *this;
}

cRZString2& cRZString2::InsertChars(uint32_t position, const char* chars,
                                    uint32_t count) {
  insert(position, BytesOrEmpty(chars, count), count);
  return *this;
}

cRZString2& cRZString2::ReplaceWithCString(uint32_t position, const char* text,
                                           uint32_t count) {
  replace(position, count, OrEmpty(text));
  return *this;
}

cRZString2& cRZString2::EraseChars(uint32_t position, uint32_t count) {
  erase(position, count);
  return *this;
}

uint32_t cRZString2::FindCString(const char* text, uint32_t start) const {
  text = OrEmpty(text);
  // std::string::find would accept an empty text at the very end; this does not. In "abc", start 2
  // gives 2 but start 3 gives kNotFound.
  if (*text == '\0') return start < size() ? start : kNotFound;
  return FoundAt(find(text, start));
}

uint32_t cRZString2::FindLastCString(const char* text, uint32_t start) const {
  text = OrEmpty(text);
  if (*text == '\0') return static_cast<uint32_t>(std::min<size_t>(start, size()));
  return FoundAt(rfind(text, start));
}

cRZString2& cRZString2::Format(const char* format, ...) {
  if (format == nullptr) {
    clear();
    return *this;
  }
  // "ll" becomes the Windows run-time's "I64", which the platform's
  // formatter understands everywhere.
  const std::string rewritten = platform::ReplaceSizePrefix(format, "ll", "I64");
  va_list args;
  va_start(args, format);
  FormatArguments(rewritten.c_str(), args);
  va_end(args);
  return *this;
}

void cRZString2::FormatArguments(const char* format, va_list args) {
  char first[kFirstFormatBuffer];
  std::unique_ptr<char[]> larger;
  char* buffer = first;
  for (size_t size = kFirstFormatBuffer; size <= kLargestFormatBuffer;
       size *= 2) {
    if (size > kFirstFormatBuffer) {
      larger.reset(new char[size]);
      buffer = larger.get();
    }
    // Formatting uses up a va_list, so each attempt works on a fresh copy.
    va_list attempt;
    va_copy(attempt, args);
    const int written = platform::FormatBounded(buffer, size, format, attempt);
    va_end(attempt);
    // Output that exactly fills the buffer leaves no room for a NUL, hence the assign by count.
    // 1,024 bytes finish in the first round; 1,025 need the second.
    if (written >= 0 && static_cast<size_t>(written) <= size) {
      assign(buffer, static_cast<size_t>(written));
      return;
    }
  }
  clear();
}
