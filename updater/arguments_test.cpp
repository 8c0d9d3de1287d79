/*
 * Runs the cuts on short literal scripts and checks both the text returned and what remains, since
 * a wrong remainder would shift every later argument. Span tests check positions too, with texts
 * that do not start at 0 or have been partly consumed. The last test sets a variable first,
 * because expansion depends on it.
 */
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
  // The opening quote was found and consumed before the search for the closing one failed, so only
  // the text behind it remains.
  EXPECT_EQ(text.Rest(), "unclosed");
}

TEST(ArgumentsTest, EmptyQuotesGiveTheEmptyArgument) {
  ScriptText text("'' 'b'");
  EXPECT_EQ(CutQuoted(text), "");
  EXPECT_EQ(CutQuoted(text), "b");
}

TEST(ArgumentsTest, VariableTargetIsTheNameBetweenItsMarkers) {
  ScriptText text(" 'x' '%%GAME_PATH%%' 'key'");
  // The quotes around x do not open a target, since the mark is a quote followed directly by two
  // percent signs; 'x' is skipped like any other text.
  EXPECT_EQ(CutTarget(text), "GAME_PATH");
  EXPECT_EQ(CutQuoted(text), "key");
}

TEST(ArgumentsTest, LineListTakesTheRestOfTheLineWithItsLineEnd) {
  ScriptText text(" 'v' 'a' 'b'\r\n[next] 'c'");
  ScriptText line = CutLine(text);
  EXPECT_EQ(CutQuoted(line), "v");
  EXPECT_EQ(CutQuoted(line), "a");
  EXPECT_EQ(CutQuoted(line), "b");
  // The line is a text of its own, so a further cut comes out empty instead of taking 'c' from the
  // next command.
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
    // The CR before the LF is dropped from the line, while a CR elsewhere stays in it.
    ScriptText line = CutLine(text);
    EXPECT_EQ(line.Rest(), c.line) << c.text;
    EXPECT_EQ(text.Rest(), c.rest) << c.text;
  }
}

TEST(ArgumentsTest, LineListWithoutLineEndIsEmpty) {
  ScriptText text(" 'v' 'a'");
  ScriptText line = CutLine(text);
  EXPECT_EQ(line.Rest(), "");
  // Nothing is consumed without a line end, so the arguments are still there for whatever reads
  // on.
  EXPECT_EQ(text.Rest(), " 'v' 'a'");
}

// Where each cut found its argument, for the checker's reports.
TEST(ArgumentsTest, SpansTellWhereTheCutFoundItsArgument) {
  struct SpanCase {
    const char* text;
    bool target;
    size_t begin, end;
    bool opened, closed;
  };
  // Positions here count from the start of each text. In "ab 'cd' e" the quote stands at 3, so the
  // argument is [4, 6), which becomes [14, 16) in a script where the text starts at 10.
  const SpanCase cases[] = {
      {"ab 'cd' e", false, 4, 6, true, true},
      {"ab ''", false, 4, 4, true, true},
      {"ab 'cd", false, 4, 4, true, false},  // never closed
      {"abcd", false, 0, 0, false, false},   // no quote left
      {" '%%NAME%%' x", true, 4, 8, true, true},
      {" '%%NAME' x", true, 4, 4, true, false},
      {" 'NAME' x", true, 0, 0, false, false},
  };
  for (const SpanCase& c : cases) {
    // Cut from a line that starts at position 10 of its script.
    ScriptText text(c.text, 10);
    CutSpan span;
    if (c.target) {
      CutTarget(text, &span);
    } else {
      CutQuoted(text, &span);
    }
    // Without an opening mark the cut does not move, so begin and end both stay at the start, 10.
    const size_t begin = c.opened ? c.begin + 10 : 10;
    EXPECT_EQ(span.from, 10u) << c.text;
    EXPECT_EQ(span.begin, begin) << c.text;
    EXPECT_EQ(span.end, c.opened ? c.end + 10 : 10) << c.text;
    EXPECT_EQ(span.opened, c.opened) << c.text;
    EXPECT_EQ(span.closed, c.closed) << c.text;
  }
}

TEST(ArgumentsTest, LineSpanCountsFromTheWholeScript) {
  ScriptText text("[x] 'v' 'a'\r\n'b'");
  // Consuming "[x]" moves the position to 3, where the line then begins.
  text.SplitOff("]");
  CutSpan span;
  ScriptText line = CutLine(text, &span);
  EXPECT_EQ(span.begin, 3u);
  // The end leaves out the CR LF at 11 and 12, whereas the text's position moves past them to 13.
  EXPECT_EQ(span.end, 11u);
  EXPECT_TRUE(span.closed);
  CutSpan candidate;
  CutQuoted(line, &candidate);
  // The second cut overwrites the span of the first, so the check below sees the a at 9 and not
  // the v at 5.
  CutQuoted(line, &candidate);
  EXPECT_EQ(candidate.begin, 9u);
  EXPECT_EQ(text.Position(), 13u);
}

class ExpandedArgumentTest : public ScriptFixture {};

TEST_F(ExpandedArgumentTest, ExpandsRightAfterTheCut) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  ScriptText text("'%%GAME_PATH%%\\Data' '%%GAME_PATH%%'");
  EXPECT_EQ(CutExpanded(text), "C:\\Game\\Data");
  // The same token comes back as written, which shows that the replacing belongs to CutExpanded
  // and not to the quotes.
  EXPECT_EQ(CutQuoted(text), "%%GAME_PATH%%");
}

}  // namespace
}  // namespace updater
