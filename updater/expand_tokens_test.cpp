#include "updater/expand_tokens.h"

#include <gtest/gtest.h>

#include "updater/script_fixture.h"

namespace updater {
namespace {

class ExpandTokensTest : public ScriptFixture {
 protected:
  std::string Expanded(std::string text) {
    ExpandTokens(text);
    return text;
  }
};

TEST_F(ExpandTokensTest, ReplacesTokensByTheirValues) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  ScriptVariables.Set("A", "1");
  ScriptVariables.Set("B", "2");
  ScriptVariables.Set("", "empty name");
  ScriptVariables.Set("OUTER", "<%%A%%>");
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%%GAME_PATH%%\\Data", "C:\\Game\\Data"},
      {"%%A%%%%B%%", "12"},
      {"50%% done", "50%% done"},  // one marker only
      {"%%%%A%%", "%%%%A%%"},      // an empty name ends the work
      {"x%%OUTER%%y", "x<1>y"},    // a value's tokens in turn
      {"%%A%% and 5%", "1 and 5%"},
      {"%%A%% 5%% off", "1 5%% off"},  // the rest after a lone marker
      {"no tokens", "no tokens"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expanded(c.text), c.expanded) << c.text;
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(ExpandTokensTest, NamesAreCaseSensitive) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  EXPECT_EQ(Expanded("%%game_path%%"), "%%game_path%%");
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Script Error!|Token game_path not found!|48"});
}

TEST_F(ExpandTokensTest, AnAbsentNameUndoesTheWholeCall) {
  ScriptVariables.Set("A", "C:");
  EXPECT_EQ(Expanded("%%A%%\\%%Z%%"), "%%A%%\\%%Z%%");
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Script Error!|Token Z not found!|48"});
}

TEST_F(ExpandTokensTest, ATokenLeadingBackToItselfEndsAtTheBound) {
  ScriptVariables.Set("SELF", "%%SELF%%");
  ScriptVariables.Set("GROW", "x%%GROW%%");
  ScriptVariables.Set("PING", "<%%PONG%%>");
  ScriptVariables.Set("PONG", "(%%PING%%)");
  ScriptVariables.Set("A", "a");
  EXPECT_EQ(Expanded("%%A%% %%SELF%%"), "%%A%% %%SELF%%");
  EXPECT_EQ(Expanded("%%GROW%%"), "%%GROW%%");
  EXPECT_EQ(Expanded("%%A%%%%PING%%"), "%%A%%%%PING%%");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Script Error!|Token SELF expands without end!|48",
                         "Script Error!|Token GROW expands without end!|48",
                         "Script Error!|Token PING expands without end!|48"}));
}

TEST_F(ExpandTokensTest, TheBoundLetsLegitimateExpansionsThrough) {
  // Many uses of one token, side by side or one after another's value.
  ScriptVariables.Set("A", "a");
  ScriptVariables.Set("TWICE", "%%A%%%%A%%");
  std::string many;
  for (int i = 0; i < 5000; ++i) many += i % 2 == 0 ? "%%A%%" : "%%TWICE%%";
  EXPECT_EQ(Expanded(many), std::string(7500, 'a'));
  // A token that only begins in its own value: "%%SHUT" and the "%%"
  // after it make a second SHUT, which expands to a lone marker.
  ScriptVariables.Set("SHUT", "%%SHUT");
  EXPECT_EQ(Expanded("%%SHUT%%%%"), "%%SHUT");
  // A long chain of distinct names nests deep but ends.
  const int depth = 500;
  for (int i = 0; i < depth; ++i)
    ScriptVariables.Set("N" + std::to_string(i),
                        "%%N" + std::to_string(i + 1) + "%%");
  ScriptVariables.Set("N" + std::to_string(depth), "end");
  EXPECT_EQ(Expanded("%%N0%%/%%N0%%"), "end/end");
  // A value up to the length bound.
  ScriptVariables.Set("BIG", std::string(kMaxExpandedLength, 'b'));
  EXPECT_EQ(Expanded("%%BIG%%").size(), kMaxExpandedLength);
  EXPECT_TRUE(fake.dialog.Boxes().empty());
  EXPECT_EQ(Expanded("x%%BIG%%"), "x%%BIG%%");
  EXPECT_EQ(fake.dialog.Boxes().size(), 1u);
}

TEST_F(ExpandTokensTest, DoublingValuesCannotOutgrowTheBound) {
  ScriptVariables.Set("V", "0123456789abcdef");
  for (int round = 0; round < 40; ++round) {
    std::string doubled = "%%V%%%%V%%";
    ExpandTokens(doubled);
    ScriptVariables.Set("V", doubled);
  }
  EXPECT_LE(ScriptVariables.Find("V")->size(), kMaxExpandedLength);
}

}  // namespace
}  // namespace updater
