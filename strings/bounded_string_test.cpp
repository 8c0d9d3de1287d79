/*
 * Checks that text in a fixed buffer is cut at its capacity, keeps its own copy and compares by
 * the documented rules.
 */
#include "strings/bounded_string.h"

#include <string>

#include <gtest/gtest.h>

namespace strings {
namespace {

TEST(BoundedString, AppendingTooMuchKeepsWhatFits) {
  ResourceName name;
  std::string hundred(100, 'x');
  // Index 62 is the last byte that a capacity of 64 leaves for text, so the 'y' shows that the cut
  // falls after exactly 63 bytes.
  hundred[62] = 'y';
  name.Append(hundred.c_str(), -1);
  EXPECT_EQ(name.Length(), 63);
  EXPECT_EQ(std::string(name.Text()), hundred.substr(0, 63));
  name.Append("more", -1);
  EXPECT_EQ(name.Length(), 63);
  EXPECT_EQ(name.Text()[63], '\0');
}

TEST(BoundedString, AppendCountsAndStopsAtNul) {
  struct Case {
    const char* text;
    int32_t n;
    const char* expected;
  } cases[] = {
      {"abc", 5, "abc"}, {"abcdef", 2, "ab"}, {"abc", 0, ""},
      {"abc", -1, "abc"}, {nullptr, -1, ""},
  };
  for (const Case& c : cases) {
    ResourceName name;
    name.Append(c.text, c.n);
    EXPECT_STREQ(name.Text(), c.expected) << c.n;
    EXPECT_EQ(name.Length(), std::string(c.expected).size());
  }
}

TEST(BoundedString, AppendNumberWritesDecimalWithSign) {
  ResourceName name("n");
  // The lowest int32_t has no positive counterpart, so forming its digits by plain negation would
  // overflow.
  name.AppendNumber(-2147483647 - 1);
  EXPECT_STREQ(name.Text(), "n-2147483648");
  name.Assign("");
  name.AppendNumber(0);
  EXPECT_STREQ(name.Text(), "0");
  // Capacity 4 leaves three text bytes: "ab" takes two and only the first digit still fits.
  FixedString<4> small("ab");
  small.AppendNumber(123);
  EXPECT_STREQ(small.Text(), "ab1");
}

TEST(BoundedString, CopiesOwnTheirText) {
  ResourceName a("first");
  ResourceName b(a);
  a.Assign("second");
  EXPECT_STREQ(b.Text(), "first");
  b = a;
  EXPECT_STREQ(b.Text(), "second");
  EXPECT_NE(b.Text(), a.Text());
}

TEST(BoundedString, CompareExactIsUnsignedBytewise) {
  ResourceName a("abc"), b("abd"), high("\xE9"), empty;
  EXPECT_LT(a.CompareExact(b), 0);
  EXPECT_GT(b.CompareExact(a), 0);
  EXPECT_EQ(a.CompareExact(ResourceName("abc")), 0);
  // 0xE9 is 233 unsigned but -23 as a signed char, which would sort before 'a' (97).
  EXPECT_GT(high.CompareExact(a), 0);
  EXPECT_LT(empty.CompareExact(a), 0);
  EXPECT_NE(a.CompareExact(ResourceName("ABC")), 0);
}

TEST(BoundedString, CompareNoCaseIgnoresOnlyAsciiCase) {
  ResourceName name("Strings");
  EXPECT_EQ(name.CompareNoCase("sTRINGS", 7), 0);
  EXPECT_LT(name.CompareNoCase("strings2", 8), 0);
  EXPECT_GT(name.CompareNoCase("string", 6), 0);
  // 0xC9 and 0xE9 lie 0x20 apart like an ASCII case pair, yet stay different.
  EXPECT_NE(ResourceName("\xC9").CompareNoCase("\xE9", 1), 0);
  EXPECT_LT(name.CompareNoCase("t", 1), 0);
}

}  // namespace
}  // namespace strings
