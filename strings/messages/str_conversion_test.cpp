/*
 * Runs StrConversion on short byte strings, including ones too short for a form or a count, and
 * compares the whole result.
 */
#include "strings/messages/str_conversion.h"

#include <string>

#include <gtest/gtest.h>

namespace strings {
namespace {

TEST(StrConversion, SwapsTheFormAndOnlyAPlainListsCount) {
  struct Case {
    // The lengths are given because the data holds NUL bytes, and "ab" is a separate literal so
    // that the hex escape before it ends.
    std::string in, out;
  } cases[] = {
      {std::string("\xFF\xFF\x00\x03" "ab", 6),
       std::string("\xFF\xFF\x03\x00" "ab", 6)},
      {std::string("\xFF\xFE\x00\x03", 4), std::string("\xFE\xFF\x00\x03", 4)},
      {std::string("\xFF\xFD\x00\x03", 4), std::string("\xFD\xFF\x00\x03", 4)},
      {std::string("\x00\x02\x01\x61", 4), std::string("\x02\x00\x01\x61", 4)},
      {std::string("\xFF\xFF\x00", 3), std::string("\xFF\xFF\x00", 3)},
      {std::string("\x12", 1), std::string("\x12", 1)},
      {"", ""},
  };
  for (Case& c : cases) {
    std::string data = c.in;
    StrConversion(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(data, c.out) << c.in.size();
  }
}

}  // namespace
}  // namespace strings
