/*
 * Checks the commands that pick a language or stop a script over its language, version or patch
 * level. Most tests are tables of script fragments run through Outcome, which appends a marker
 * command to tell a stopped script from a finished one. Expected boxes read caption, text, then
 * numeric flags, where 48 is a warning and 16 an error. Boxes pile up in the fixture during a
 * test, so the table loops compare counts before and after each case.
 */
#include <gtest/gtest.h>

#include "strings/messages/language.h"
#include "updater/script_fixture.h"

namespace updater {
namespace {

class VersionCommandsTest : public ScriptFixture {
 protected:
  // Runs |script| followed by a marker command; "stopped" or "went on".
  std::string Outcome(const std::string& script) {
    // Variables outlive a run, so a yes left by the previous case would make a stopped script look
    // finished.
    ScriptVariables.Set("AFTER", "no");
    // The line end matters as well as the marker: without it, a list command on the last line
    // would see an empty list.
    const bool completed =
        RunScriptText(script + "\r\n[set] '%%AFTER%%' 'yes'");
    // The returned result and the marker must agree, so a script cannot report completion while
    // skipping its tail.
    EXPECT_EQ(completed, Variable("AFTER") == "yes") << script;
    return completed ? "went on" : "stopped";
  }
};

TEST_F(VersionCommandsTest, SetLanguageSelectsTheCodeOfTheName) {
  // Row order counts: "0" is expected to leave 3 only because the rows before it selected 3.
  // Unknown and empty names fall back to 1.
  const struct {
    const char* name;
    strings::LanguageCode code;
  } cases[] = {{"French", 3},  {"FRENCH", 3},    {"0", 3},  // 0 keeps the code
               {"Klingon", 1}, {"%%LANG%%", 20}, {"", 1}};
  ScriptVariables.Set("LANG", "korean");
  for (const auto& c : cases) {
    EXPECT_TRUE(RunScriptText(std::string("[setlanguage] '") + c.name + "'"));
    EXPECT_EQ(strings::currentLanguage, c.code) << c.name;
  }
}

TEST_F(VersionCommandsTest, ListTests) {
  ScriptVariables.Set("LANG", "USEnglish");
  ScriptVariables.Set("VER", "1.1");
  const struct {
    const char* script;
    const char* outcome;
    const char* box;  // the last box shown, or ""
  } cases[] = {
      {"[languageversionquitifnotequal] '%%LANG%%' 'UKEnglish' 'USEnglish'",
       "went on", ""},
      {"[languageversionquitifnotequal] 'French' 'UKEnglish' 'USEnglish'",
       "stopped", "M1|M9|16"},
      {"[genericversionquitifnotequal] '%%VER%%' '1.0' '1.1'", "went on", ""},
      {"[genericversionquitifnotequal] '%%VER%%' '1.0' '1.2'", "stopped",
       "M1|M10|48"},
      {"[genericversionquitifnotequal] '%%VER%%'", "stopped", "M1|M10|48"},
      {"[genericversionquitifequal] '%%VER%%' '1.1'", "stopped", "M1|M10|48"},
      {"[genericversionquitifequal] '%%VER%%' '1.0' '1.2'", "went on", ""},
      {"[genericversionquitifequal] '%%VER%%'", "went on", ""},
      // Candidates are compared as written.
      {"[genericversionquitifnotequal] '1.1' '%%VER%%'", "stopped",
       "M1|M10|48"},
      // An empty candidate ends the list.
      {"[genericversionquitifnotequal] '1.1' '1.0' '' '1.1'", "stopped",
       "M1|M10|48"},
      // A list on the next line is empty; its quotes are then remarks.
      {"[genericversionquitifequal]\r\n'1.1' '1.1'", "went on", ""},
      {"[genericversionquitifnotequal]\r\n'1.1' '1.1'", "stopped", "M1|M10|48"},
      {"[languageversionquitifnotequal]\r\n'a' 'a'", "stopped", "M1|M9|16"},
  };
  for (const auto& c : cases) {
    const size_t before = fake.dialog.Boxes().size();
    EXPECT_EQ(Outcome(c.script), c.outcome) << c.script;
    const std::vector<std::string> boxes = Boxes();
    // The last box belongs to this case only if the count grew; otherwise it is left from an
    // earlier one and the case showed none.
    EXPECT_EQ(boxes.size() > before ? boxes.back() : "", c.box) << c.script;
  }
}

// Calls RunScriptText directly because Outcome would add a line end. The equal values are never
// compared, so the first command goes on and the second stops.
TEST_F(VersionCommandsTest, AListOnTheLastLineWithoutLineEndIsEmpty) {
  EXPECT_TRUE(RunScriptText("[genericversionquitifequal] '1' '1'"));
  EXPECT_FALSE(RunScriptText("[genericversionquitifnotequal] '1' '1'"));
}

TEST_F(VersionCommandsTest, TheValueIsExpandedBeforeEachComparison) {
  // Three candidates give three warnings. The empty fourth one ends the list before another
  // expansion, and the wrong-version box follows.
  EXPECT_EQ(Outcome("[genericversionquitifnotequal] '%%NONE%%' 'a' 'b' 'c'"),
            "stopped");
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Script Error!|Token NONE not found!|48",
                                      "Script Error!|Token NONE not found!|48",
                                      "Script Error!|Token NONE not found!|48",
                                      "M1|M10|48"}));
}

TEST_F(VersionCommandsTest, VerifyPatchNeeded) {
  ScriptVariables.Set("LEVEL", "7");
  // For patch 4 the installed level must be below 8 and have bit 4 set: 7 passes, 8 is too high,
  // and 3 & 4 is 0, which gives the other box. A patch of 0 stops any level from 0 up at the first
  // test, since twice 0 is 0.
  const struct {
    const char* levels;
    const char* outcome;
    const char* box;
  } cases[] = {
      {"'%%LEVEL%%' '4'", "went on", ""},
      {"'7' '4'", "went on", ""},
      {"'8' '4'", "stopped", "M1|M10|48"},
      {"'3' '4'", "stopped", "M4|M7|48"},
      {"'0' '4'", "stopped", "M4|M7|48"},
      {"'7' ''", "stopped", "M1|M10|48"},
      {"'7'", "stopped", "M1|M10|48"},
      {"'0' '0'", "stopped", "M1|M10|48"},
      {"'5' '0'", "stopped", "M1|M10|48"},
      {"'-1' '4'", "went on", ""},  // every bit set, below 2 x 4
      {"'2147483647' '1073741824'", "went on", ""},  // 2 x b beyond 32 bits
      {"'4' '%%LEVEL%%'", "stopped", "M1|M10|48"},   // b is not expanded: 0
  };
  for (const auto& c : cases) {
    const size_t before = fake.dialog.Boxes().size();
    EXPECT_EQ(Outcome(std::string("[verifypatchneeded] ") + c.levels),
              c.outcome)
        << c.levels;
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(boxes.size() > before ? boxes.back() : "", c.box) << c.levels;
  }
}

}  // namespace
}  // namespace updater
