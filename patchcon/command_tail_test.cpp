#include "patchcon/command_tail.h"

#include <gtest/gtest.h>

namespace patchcon {
namespace {

TEST(CommandTailTest, StartsAtTheFirstSpaceOrAfterAQuotedProgramPath) {
  const struct {
    const char* line;
    const char* tail;
  } cases[] = {
      {"patchcon", ""},
      {"patchcon x", " x"},
      {"patchcon  -a  b ", "  -a  b "},
      {"patchcon\tx", ""},  // only the space counts
      {"", ""},
      // A quoted program path: the tail follows its closing quote.
      {"\"C:\\Program Files\\patchcon.exe\" x", " x"},
      {"\"C:\\Game Update\\patchcon\"  a \"b c\"", "  a \"b c\""},
      {"\"C:\\Game Update\\patchcon\"", ""},
      {"\"C:\\Game Update\\patchcon", ""},  // no closing quote
      {"\"patchcon\"x y", "x y"},
      {"patchcon \"a b\" c", " \"a b\" c"},  // quotes later mean nothing
  };
  for (const auto& c : cases) EXPECT_STREQ(c.tail, CommandTail(c.line)) << c.line;
}

TEST(AnsiCommandLineTest, ConvertsTheWholeLine) {
  std::string ansi;
  ASSERT_TRUE(AnsiCommandLine(u"patchcon x", &ansi));
  EXPECT_EQ("patchcon x", ansi);
  // A character without an ANSI form becomes the default character.
  ASSERT_TRUE(AnsiCommandLine(u"patchcon \u4e2d", &ansi));
  EXPECT_EQ("patchcon ?", ansi);
  // A line longer than 1024 bytes is kept whole.
  const std::u16string tail(3000, u'a');
  ASSERT_TRUE(AnsiCommandLine(u"patchcon " + tail, &ansi));
  EXPECT_EQ(9 + tail.size(), ansi.size());
  EXPECT_EQ(std::string(3000, 'a'), ansi.substr(9));
}

}  // namespace
}  // namespace patchcon
