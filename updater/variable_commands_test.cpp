/*
 * Runs one-line [set] scripts through the fixture and reads the variable back, covering plain
 * text, numbered messages, unknown tokens and the unexpanded target.
 */
#include <gtest/gtest.h>

#include "strings/messages/language.h"
#include "updater/script_fixture.h"

namespace updater {
namespace {

class SetCommandTest : public ScriptFixture {};

TEST_F(SetCommandTest, StoresTheExpandedValueOrAMessage) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  for (int n = 1; n <= 7; ++n) strings::messageTable.SetText(n, 2, "F");
  // Index 2 is read while currentLanguage is 3, so the cases below, run before that switch, still
  // expect M8.
  strings::messageTable.SetText(8, 2, "Fini in %%GAME_PATH%%");
  const struct {
    const char* value;
    const char* stored;
  } cases[] = {
      {"%%GAME_PATH%%\\Data", "C:\\Game\\Data"},
      {"STRING_8", "M8"},
      {"STRING_ 8", "M8"},
      {"STRING_08x", "M8"},
      {"STRING_", ""},  // message 0 does not exist
      {"STRING_-1", ""},
      {"STRING_99", ""},
      {"string_8", "string_8"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RunScriptText(std::string("[set] '%%V%%' '") + c.value + "'"));
    EXPECT_EQ(Variable("V"), c.stored) << c.value;
  }
  // The message comes in the current language, expanded, once.
  strings::currentLanguage = 3;
  EXPECT_TRUE(RunScriptText("[set] '%%V%%' 'STRING_8'"));
  // The variable keeps the text chosen during the run, so switching back first does not alter the
  // check.
  strings::currentLanguage = 1;
  EXPECT_EQ(Variable("V"), "Fini in C:\\Game");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

// An unknown token warns once, yet the script completes and the percent signs survive in the
// value.
TEST_F(SetCommandTest, AnAbsentTokenIsStoredAsWritten) {
  EXPECT_TRUE(RunScriptText("[set] '%%V%%' '%%A%%'"));
  EXPECT_EQ(Variable("V"), "%%A%%");
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Script Error!|Token A not found!|48"});
}

TEST_F(SetCommandTest, TheTargetIsNeverExpanded) {
  ScriptVariables.Set("NAME", "OTHER");
  // Expanding the target would put x in OTHER instead.
  EXPECT_TRUE(RunScriptText("[set] '%%NAME%%' 'x'"));
  EXPECT_EQ(Variable("NAME"), "x");
  EXPECT_EQ(Variable("OTHER"), "<absent>");
}

}  // namespace
}  // namespace updater
