/*
 * Compares whole lines built from hand-made records, for the flags, missing names and long names.
 */
#include "patchcon/file_line.h"

#include <gtest/gtest.h>

namespace patchcon {
namespace {

TEST(FileLineTest, ShowsNamesAndFlags) {
  // The values 7 and -1 show that anything but zero sets a flag. "%s%n" must come out as it
  // stands, and a character without an ANSI form becomes a question mark.
  const struct {
    const char16_t* source;
    const char16_t* target;
    int32_t r, s, b;
    const char* line;
  } cases[] = {
      {u"a", u"b", 1, 0, 0, "a -> b (sRb)\n"},
      {u"a", nullptr, 0, 0, 0, "a -> NULL (srb)\n"},
      {u"x.dat", u"y.dat", 7, -1, 1, "x.dat -> y.dat (SRB)\n"},
      {u"a", u"b", 0, 1, 0, "a -> b (Srb)\n"},
      {u"a", u"b", 0, 0, 1, "a -> b (srB)\n"},
      {nullptr, u"b", 0, 0, 0, "<no name> -> b (srb)\n"},
      {u"%s%n", u"\u4e2d", 0, 0, 0, "%s%n -> ? (srb)\n"},
  };
  for (const auto& c : cases) {
    const FileLineRecord record = {c.source, c.target, c.r, c.s, c.b};
    EXPECT_EQ(c.line, FileLine(record));
  }
}

TEST(FileLineTest, NamesLongerThanTheClassicBufferAreShownWhole) {
  // Both lengths differ, so a name cut at a fixed size or swapped with the other would show.
  const std::u16string source(300, u's');
  const std::u16string target(1000, u't');
  const FileLineRecord record = {source.c_str(), target.c_str(), 0, 0, 0};
  EXPECT_EQ(std::string(300, 's') + " -> " + std::string(1000, 't') +
                " (srb)\n",
            FileLine(record));
}

}  // namespace
}  // namespace patchcon
