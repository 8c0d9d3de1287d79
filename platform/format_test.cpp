/*
 * Checks the prefix rewriting on literal formats in both directions, and the bounded formatter
 * through a variadic helper that packs its arguments into a va_list. The formatter tests cover
 * text with room to spare, text that fills the buffer exactly, and text one byte too long.
 */
#include "platform/format.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace platform {
namespace {

int Format(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = FormatBounded(buffer, size, format, args);
  va_end(args);
  return written;
}

TEST(ReplaceSizePrefix, RewritesOnlyThePrefixOfConversions) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%lld", "%I64d"},
      {"%-10llx", "%-10I64x"},
      {"%+ #0*.*llu", "%+ #0*.*I64u"},
      {"%%lld", "%%lld"},           // a doubled percent sign is text
      {"%%%lld", "%%%I64d"},
      {"%ld %lld", "%ld %I64d"},    // "l" alone is no 64-bit prefix
      {"ll %s ll", "ll %s ll"},     // outside a conversion nothing changes
      {"%lld%llx", "%I64d%I64x"},
      {"%5", "%5"},
      {"%", "%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceSizePrefix(c.format, "ll", "I64"), c.expected)
        << c.format;
  }
  EXPECT_EQ(ReplaceSizePrefix("%-10I64x %%I64d", "I64", "ll"),
            "%-10llx %%I64d");
}

TEST(FormatBounded, TakesTheI64SizePrefix) {
  char buffer[64];
  // The two extremes need all 64 bits, so a prefix read as a narrower size would change the
  // digits. 0xabc, left-aligned in six columns, gives "abc" and three spaces.
  const int written = Format(buffer, sizeof buffer, "%I64d|%-6I64x|%I64u",
                             INT64_MIN, int64_t{0xabc}, UINT64_MAX);
  const std::string expected = "-9223372036854775808|abc   |18446744073709551615";
  ASSERT_EQ(written, static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(buffer, written), expected);
}

TEST(FormatBounded, OutputThatFillsTheBufferFitsWithoutTerminator) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // Eight characters in eight bytes leave no room for a NUL, so the result must be compared by its
  // length, not as a C string.
  ASSERT_EQ(Format(buffer, 8, "%s", "abcdefgh"), 8);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  ASSERT_EQ(Format(buffer, 8, "%d", 1234567), 7);
  EXPECT_EQ(std::string(buffer, 7), "1234567");
}

TEST(FormatBounded, OutputLongerThanTheBufferIsRefused) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(Format(buffer, 8, "%s", "abcdefghi"), -1);
  // Nothing is written past the given size.
  EXPECT_EQ(std::string(buffer + 8, 8), "########");
}

}  // namespace
}  // namespace platform
