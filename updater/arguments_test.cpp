#include "updater/arguments.h"

#include <gtest/gtest.h>

#include "updater/script_fixture.h"

namespace updater {
namespace {

TEST(ArgumentsTest, QuotedArgumentSkipsWhatStandsBeforeItsQuote) {
  ScriptText text(" remark 'C:\\Game\\a b.txt'  'second\r\nline' rest");
  EXPECT_EQ(CutQuoted(text), "C:\\Game\\a b.txt");
  EXPECT_EQ(CutQuoted(text), "second\r\nline");  // may run over line ends
  EXPECT_EQ(text.Rest(), " rest");
  EXPECT_EQ(CutQuoted(text), "");  // no quote left: nothing consumed
  EXPECT_EQ(text.Rest(), " rest");
}

TEST(ArgumentsTest, ALoneQuoteIsConsumedAndGivesTheEmptyArgument) {
  ScriptText text("x 'unclosed");
  EXPECT_EQ(CutQuoted(text), "");
  EXPECT_EQ(text.Rest(), "unclosed");
}

TEST(ArgumentsTest, EmptyQuotesGiveTheEmptyArgument) {
  ScriptText text("'' 'b'");
  EXPECT_EQ(CutQuoted(text), "");
  EXPECT_EQ(CutQuoted(text), "b");
}

TEST(ArgumentsTest, VariableTargetIsTheNameBetweenItsMarkers) {
  ScriptText text(" 'x' '%%GAME_PATH%%' 'key'");
  EXPECT_EQ(CutTarget(text), "GAME_PATH");
  EXPECT_EQ(CutQuoted(text), "key");
}

TEST(ArgumentsTest, LineListTakesTheRestOfTheLineWithItsLineEnd) {
  ScriptText text(" 'v' 'a' 'b'\r\n[next] 'c'");
  ScriptText line = CutLine(text);
  EXPECT_EQ(CutQuoted(line), "v");
  EXPECT_EQ(CutQuoted(line), "a");
  EXPECT_EQ(CutQuoted(line), "b");
  EXPECT_EQ(CutQuoted(line), "");  // never reaches past the line
  EXPECT_EQ(text.Rest(), "[next] 'c'");
}

TEST(ArgumentsTest, LineListEndsAtCrLfOrABareLf) {
  const struct {
    const char* text;
    const char* line;
    const char* rest;
  } cases[] = {
      {" 'v' 'a'\r\n[next]", " 'v' 'a'", "[next]"},
      {" 'v' 'a'\n[next]", " 'v' 'a'", "[next]"},
      {" 'v' 'a'\n'b'\r\n[next]", " 'v' 'a'", "'b'\r\n[next]"},
      {" 'v'\r'a'\n", " 'v'\r'a'", ""},  // a lone CR ends nothing
      {"\r\n\n", "", "\n"},
  };
  for (const auto& c : cases) {
    ScriptText text(c.text);
    ScriptText line = CutLine(text);
    EXPECT_EQ(line.Rest(), c.line) << c.text;
    EXPECT_EQ(text.Rest(), c.rest) << c.text;
  }
}

TEST(ArgumentsTest, LineListWithoutLineEndIsEmpty) {
  ScriptText text(" 'v' 'a'");
  ScriptText line = CutLine(text);
  EXPECT_EQ(line.Rest(), "");
  EXPECT_EQ(text.Rest(), " 'v' 'a'");
}

class ExpandedArgumentTest : public ScriptFixture {};

TEST_F(ExpandedArgumentTest, ExpandsRightAfterTheCut) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  ScriptText text("'%%GAME_PATH%%\\Data' '%%GAME_PATH%%'");
  EXPECT_EQ(CutExpanded(text), "C:\\Game\\Data");
  EXPECT_EQ(CutQuoted(text), "%%GAME_PATH%%");
}

}  // namespace
}  // namespace updater
