/*
 * Runs ReadDecimal over a table of texts: blanks and a sign may precede the digits, reading ends
 * at the first other character, and numbers beyond int32_t become its nearest end.
 */
#include "updater/decimal.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(DecimalTest, ReadsTheLeadingNumber) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"7", 7},
      {"  42abc", 42},
      {"\t-3", -3},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},  // beyond: the nearest end
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
      {"12 34", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace updater
