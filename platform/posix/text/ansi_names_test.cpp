#include "platform/posix/text/ansi_names.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AnsiNames, AsciiStaysAsItIs) {
  EXPECT_EQ(LinuxNameOf("Game\\Data.txt"), "Game\\Data.txt");
  EXPECT_EQ(AnsiNameOf("Game Data.txt"), "Game Data.txt");
}

TEST(AnsiNames, TheUpperHalfIsUtf8OnDiskAndBack) {
  // "Société €" in Windows-1252 and in UTF-8.
  const std::string ansi = "Soci\xe9t\xe9 \x80";
  const std::string utf8 = "Soci\xc3\xa9t\xc3\xa9 \xe2\x82\xac";
  EXPECT_EQ(LinuxNameOf(ansi), utf8);
  EXPECT_EQ(AnsiNameOf(utf8), ansi);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(AnsiNameOf(LinuxNameOf(one)), one) << byte;
  }
}

TEST(AnsiNames, WhatTheCodePageLacksBecomesAQuestionMark) {
  EXPECT_EQ(AnsiNameOf("\xe6\x97\xa5.txt"), "?.txt");      // a CJK character
  EXPECT_EQ(AnsiNameOf("\xf0\x9f\x98\x80"), "?");          // beyond 16 bits
  EXPECT_EQ(AnsiNameOf("a\xff" "b"), "a?b");               // not UTF-8
  EXPECT_EQ(AnsiNameOf("\xc3"), "?");                      // cut short
  EXPECT_EQ(AnsiNameOf("\xc0\xae"), "??");                 // overlong
  EXPECT_EQ(AnsiNameOf("\xed\xa0\x80"), "???");            // a surrogate
}

TEST(AnsiNames, CaseFoldsEveryLetterOfTheCodePage) {
  EXPECT_TRUE(SameNameIgnoringCase("Game.EXE", "game.exe"));
  EXPECT_TRUE(SameNameIgnoringCase("\xc9t\xe9", "\xe9T\xc9"));  // Été
  EXPECT_TRUE(SameNameIgnoringCase("\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"));
  EXPECT_FALSE(SameNameIgnoringCase("\xd7", "\xf7"));  // × and ÷
  EXPECT_FALSE(SameNameIgnoringCase("game.exe", "game.ex"));
  EXPECT_FALSE(SameNameIgnoringCase("a[", "A{"));
}

}  // namespace
}  // namespace platform
