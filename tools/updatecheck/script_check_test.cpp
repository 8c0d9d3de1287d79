/*
 * Runs small scripts through CheckScript against a fake package folder and compares the formatted
 * reports word for word, places included. The fixture supplies the files and the message table,
 * and its Check helper cuts a report down to the heading of each finding. One large table covers
 * single mistakes; separate tests cover LF line ends, a message missing in one language, texts
 * outside their code page, and the report format itself. Expected findings stand in script order,
 * which is not the order in which the rules add them.
 */
#include "tools/updatecheck/script_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "updater/arguments.h"

namespace updatecheck {
namespace {

// Finds the game, reads its version and asks: what most scripts start with.
const std::string kStart =
    "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install Dir'\r\n"
    "[10readreg] '%%VERSION%%' 'SOFTWARE\\Maker\\Game' 'Version'\r\n"
    "[begin]\r\n";
// A change of the game.
const std::string kChange = "[del] '%%GAME_PATH%%\\old.txt'\r\n";

class ScriptCheckTest : public ::testing::Test {
 protected:
  // The package is built so that each case can go astray in one way: patchcon.exe is there, so
  // that patchcon cases turn on the patch file alone, and setup has the ending .msi, which [exec]
  // does not try. bad.patch exists but does not parse.
  ScriptCheckTest() {
    fake.files.AddFile("C:\\Package\\files\\a.txt", "a");
    fake.files.AddFile("C:\\Package\\patchcon.exe", "program");
    fake.files.AddFile("C:\\Package\\setup.msi", "installer");
    fake.files.AddFile("C:\\Package\\bad.patch", "not a patch at all");
    // Languages 1 and 3 appear in reports as ENGLISH and FRENCH. Both get the same ten messages,
    // so a gap shows up only where a test asks for a higher number or shortens a table.
    for (strings::LanguageCode language : {1, 3}) {
      for (int n = 1; n <= 10; ++n)
        messages.languages[language].push_back({"M" + std::to_string(n), ""});
    }
  }

  // Each finding as "LINE:COLUMN: error|warning: TEXT", in script order.
  std::vector<std::string> Check(const std::string& script) {
    // Goes through FormatFindings instead of reading the findings directly, so that byte positions
    // arrive as the line and column a user would see.
    Findings findings;
    CheckScript(script, PackageContext{"C:\\Package", &messages}, &findings);
    std::vector<std::string> shown;
    const std::string report = FormatFindings("s", script, findings);
    // Every third line is the heading of a finding ("s:L:C: ..."); the
    // other two quote the line and place the caret.
    size_t start = 0;
    // The loop counts on a newline after every line of the report, the last included: without one,
    // find would give npos and start would wrap round to 0.
    for (int line = 0; start < report.size(); ++line) {
      const size_t end = report.find('\n', start);
      // The report name "s" and its colon take two characters, which are cut off here: "s:4:2:
      // error: ..." becomes "4:2: error: ...".
      if (line % 3 == 0)
        shown.push_back(report.substr(start + 2, end - start - 2));
      start = end + 1;
    }
    return shown;
  }

  fakes::FakePlatform fake;
  // PackageContext holds a mere pointer to this, so it lives in the fixture, where a test can also
  // change it before it calls Check.
  strings_tool::MessageSet messages;
};

// The expected findings are compared as beginnings of the reported ones, so an entry may stop
// early where the rest of the text comes from elsewhere.
struct TrapCase {
  const char* what;
  std::string script;
  std::vector<std::string> findings;
};

// Each script holds one mistake, and the checker reports it, and nothing
// else, at its place.
TEST_F(ScriptCheckTest, EveryTrapIsReportedAtItsPlace) {
  const TrapCase cases[] = {
      {"a clean script", kStart + kChange, {}},
      {"misspelt command",
       kStart + "[writreg] 'SOFTWARE\\Maker\\Game' 'Version' '1.2'\r\n" +
           kChange,
       {"4:2: error: unknown command [writreg]: updater skips it; did you "
        "mean [writereg]?"}},
      {"misspelt begin",
       "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install Dir'\r\n"
       "[begn]\r\n" +
           kChange,
       {"2:2: error: unknown command [begn]: updater skips it; did you mean "
        "[begin]?",
        "3:2: warning: [del] changes the game before any [begin] asks the "
        "user: the script has none"}},
      {"blanks inside the brackets",
       kStart + "[ del] 'x'\r\n" + kChange,
       {"4:2: error: blanks inside the brackets: [ del] names no command, and "
        "updater skips it; did you mean [del]?"}},
      {"a name cut across lines",
       kStart + "[del '%%GAME_PATH%%\\a.txt'\r\n" + kChange,
       {"1:1: warning: no command of the script changes the game",
        "4:2: error: the command name runs across lines up to the ']' on "
        "line 5 (a missing ']'?): it names no command, and nothing up to "
        "there runs"}},
      {"a missing closing quote",
       kStart + "[del] '%%GAME_PATH%%\\a.txt\r\n" + kChange,
       {"4:8: error: the first argument of [del] runs into the next command "
        "(a missing or extra quote?): it takes '%%GAME_PATH%%\\a.txt...' up "
        "to line 5"}},
      {"a missing argument",
       kStart + "[copy] 'files\\a.txt'\r\n" + kChange,
       {"5:7: error: the second argument of [copy] is taken from line 5 past "
        "another command (a missing argument?): it takes "
        "'%%GAME_PATH%%\\old.txt'"}},
      {"one argument too many",
       kStart + "[del] '%%GAME_PATH%%\\a.txt' '%%GAME_PATH%%\\b.txt'\r\n",
       {"4:29: warning: text after the last argument looks like one more: "
        "[del] takes 1 argument, and '%%GAME_PATH%%\\b.txt' is skipped"}},
      {"a target without its markers",
       kStart + kChange +
           "[testreg] 'SKU' 'SOFTWARE\\Maker\\Game' 'SKU'\r\n"
           "[set] '%%NAME%%' 'x'\r\n",
       {"5:10: error: a variable target is written '%%NAME%%': the first "
        "argument of [testreg] skips 'SKU' 'SOFTWARE\\Maker\\Game' 'SKU'... "
        "and takes '%%NAME%%' from line 6",
        "6:21: error: [testreg] lacks its third argument: no quote is left "
        "after it"}},
      {"a list wrapped onto the next line",
       kStart +
           "[genericversionquitifnotequal] '%%VERSION%%'\r\n'1.1' '1.2'\r\n" +
           kChange,
       {"5:1: error: the list of [genericversionquitifnotequal] continues on "
        "line 5: a list must stand on the command's own line, so these items "
        "are skipped"}},
      {"a list without candidates",
       kStart + "[genericversionquitifnotequal] '%%VERSION%%'\r\n" + kChange,
       {"4:45: error: [genericversionquitifnotequal] has a value but no "
        "candidate: it always stops the update"}},
      {"an empty candidate",
       kStart + "[genericversionquitifequal] '%%VERSION%%' '1.0' '' '1.1'\r\n" +
           kChange,
       {"4:49: warning: the empty candidate '' ends the list of "
        "[genericversionquitifequal]: the items after it are never compared"}},
      {"a patch level missing",
       kStart + "[verifypatchneeded] '%%VERSION%%'\r\n" + kChange,
       {"4:34: error: [verifypatchneeded] lacks its second argument on its "
        "line: it always stops the update"}},
      {"a list on the last line without a line end",
       kStart + kChange + "[genericversionquitifequal] '%%VERSION%%' '1.0'",
       {"5:28: error: no line end follows the list of "
        "[genericversionquitifequal]: it sees an empty list"}},
      {"a language whose case cannot match",
       kStart +
           "[testreg] '%%LANGUAGE%%' 'SOFTWARE\\Maker\\Game' 'Language'\r\n"
           "[languageversionquitifnotequal] '%%LANGUAGE%%' 'USEnglish' "
           "'FRENCH'\r\n" +
           kChange,
       {"5:61: warning: the list compares bytes: 'FRENCH' does not match a "
        "game that records 'French'"}},
      {"a command in a remark",
       kStart + "; the old way: [del] '%%GAME_PATH%%\\save.dat'\r\n" + kChange,
       {"4:16: warning: [del] stands in a remark ('; the old way:') and runs "
        "all the same: remarks must hold no square brackets"}},
      {"a token never set",
       kStart + "[del] '%%GAME_PTH%%\\a.txt'\r\n",
       {"4:8: error: %%GAME_PTH%% is never set: the update shows \"Token "
        "GAME_PTH not found!\" and [del] gets the text as written; did you "
        "mean %%GAME_PATH%%?"}},
      {"a token used before it is set",
       kStart + "[del] '%%OLD%%\\a.txt'\r\n[set] '%%OLD%%' 'x'\r\n",
       {"4:8: error: %%OLD%% is used before any command sets it: the update "
        "shows \"Token OLD not found!\" and [del] gets the text as written"}},
      {"a token in an argument that is not expanded",
       kStart + "[testreg] '%%SKU%%' '%%KEY%%' 'SKU'\r\n" + kChange,
       {"4:22: warning: [testreg] uses this argument as written: %%KEY%% is "
        "not replaced"}},
      {"begin without GAME_PATH",
       "[begin]\r\n[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install "
       "Dir'\r\n" +
           kChange,
       {"1:2: error: [begin] needs GAME_PATH, which no command before it "
        "sets: the update stops there with message 7"}},
      {"a message number beyond the table",
       kStart + "[set] '%%NAME%%' 'STRING_12'\r\n" + kChange,
       {"4:19: error: STRING_12 asks for message 12, which Strings.iff lacks "
        "in ENGLISH, FRENCH: [set] stores the empty text"}},
      {"a copy source missing from the package",
       kStart + "[copy] 'files\\b.txt' '%%GAME_PATH%%\\b.txt'\r\n",
       {"4:9: error: [copy] needs 'files\\b.txt', which the package lacks: "
        "the update stops here with message 5, after the commands before it "
        "have run"}},
      {"a copy pattern from a missing folder",
       kStart + "[copy] 'extra\\*' '%%GAME_PATH%%'\r\n",
       {"4:9: error: [copy] copies from the folder 'extra', which the "
        "package lacks: nothing is copied"}},
      {"a program under another name",
       kStart + "[exec] 'setup /quiet'\r\n",
       {"4:9: error: [exec] finds no program 'setup' in the package: it has "
        "'setup.msi', but only .com, .exe, .bat and .cmd are tried"}},
      {"a program outside the package",
       kStart + "[exec] 'C:\\Tools\\fix.exe /all'\r\n",
       {"4:9: error: [exec] runs programs of the package folder only: "
        "'C:\\Tools\\fix.exe' is looked for as a file below it"}},
      {"a missing patch file",
       kStart + "[exec] 'patchcon data.patch \"%%GAME_PATH%%\"'\r\n",
       {"4:9: error: patchcon needs the patch file 'data.patch', which the "
        "package lacks"}},
      {"a damaged patch file",
       kStart + "[exec] 'patchcon bad.patch \"%%GAME_PATH%%\"'\r\n",
       {"4:9: error: the patch file 'bad.patch' is damaged: "}},
      {"web templates missing",
       kStart + "[patchweb] '%%GAME_PATH%%'\r\n",
       {"4:2: error: [patchweb] copies 12 files that the package lacks "
        "('res\\USENGLISH\\navigation.html', 'res\\USENGLISH\\publish.html', "
        "'res\\USENGLISH\\NeighborhoodGFX\\iagree.gif', ...): the game keeps "
        "its old ones"}},
      {"a write to a key that is never read",
       kStart + "[writereg] 'SOFTWARE\\Maker\\Gmae' 'Version' '1.2'\r\n",
       {"4:13: warning: [writereg] writes below a key that the script never "
        "reads; writereg makes no key, so where the key is missing nothing is "
        "written; did you mean 'SOFTWARE\\Maker\\Game'?"}},
      {"a change before begin",
       "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install Dir'\r\n" +
           kChange + "[begin]\r\n",
       {"2:2: warning: [del] changes the game before [begin] asks the user"}},
      {"a script that does nothing",
       "; Brightvale update\r\n",
       {"1:1: error: the script runs no command: the update does nothing and "
        "says it is complete"}},
      {"the empty name",
       kStart + "[]\r\n" + kChange,
       {"1:1: warning: no command of the script changes the game",
        "4:1: error: the empty name [] ends the script: nothing after it "
        "runs"}},
      {"a zero byte",
       kStart + std::string("\0", 1) + kChange,
       {"1:1: warning: no command of the script changes the game",
        "4:1: error: zero byte: updater reads the script only up to here, and "
        "nothing after it runs"}},
      {"UTF-16 text",
       std::string("\xFF\xFE[\0b\0e\0g\0i\0n\0]\0", 16),
       {"1:1: error: the script is UTF-16 text: updater reads bytes and stops "
        "at the first zero byte, so it runs nothing; save the script as ANSI "
        "text (the code page of its texts)"}},
  };
  for (const TrapCase& c : cases) {
    // All cases share the fixture's one package and message table; Check only reads them, so no
    // case affects the next.
    const std::vector<std::string> found = Check(c.script);
    // The sizes must agree before the loop below may index both lists. A mismatch ends the whole
    // test, so the cases after it do not run; the lambda lists what was found, and it is called
    // only when the comparison fails.
    ASSERT_EQ(found.size(), c.findings.size()) << c.what << ": " << [&] {
      std::string all;
      for (const std::string& f : found) all += "\n  " + f;
      return all;
    }();
    // A differing text is reported without stopping, so one run shows all the differing texts of a
    // case and of the cases after it.
    for (size_t i = 0; i < found.size(); ++i) {
      // A finding ends with the text expected, or, for the damaged patch,
      // with the reader's own words after it.
      EXPECT_EQ(found[i].substr(0, c.findings[i].size()), c.findings[i])
          << c.what;
    }
  }
}

// A script saved with LF line ends: a warning, and a line list that reads
// as far as the interpreter's line cut reaches.
TEST_F(ScriptCheckTest, LineFeedsAloneAreReported) {
  // The first line is 61 characters long, so its LF stands in column 62. That one place carries
  // the warning for all five lines.
  const std::string script =
      "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install Dir'\n"
      "[10readreg] '%%VERSION%%' 'SOFTWARE\\Maker\\Game' 'Version'\n"
      "[genericversionquitifnotequal] '%%VERSION%%' '1.1'\n"
      "[begin]\n[del] '%%GAME_PATH%%\\old.txt'\n";
  const std::vector<std::string> found = Check(script);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0],
            "1:62: warning: line ended by LF alone (5 lines); scripts have CR "
            "LF line ends: save the script with Windows line ends");
  // Asks updater itself how it cuts lines instead of assuming it: if LF ends a line, the line cut
  // from "a\nb" is "a" and something is left to read in it; if not, the cut line is empty. The
  // checker has to agree with updater in either case.
  updater::ScriptText probe("a\nb");
  const bool lf_ends_lines = !updater::CutLine(probe).Rest().empty();
  if (lf_ends_lines) {
    // With LF as a line end the list is read normally, and the warning about the line ends stands
    // alone.
    EXPECT_EQ(found.size(), 1u);
  } else {
    // Without a line end the version list is empty as well. The command's name and brackets take
    // 30 characters, so the search for its list starts in column 31, where the error points.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1],
              "3:31: error: no line end follows the list of "
              "[genericversionquitifnotequal]: it sees an empty list");
  }
}

TEST_F(ScriptCheckTest, MessagesMissingInOneLanguageAreNamed) {
  // Message n stands at index n - 1, so nine entries leave French without message 10 while English
  // keeps it.
  messages.languages[3].resize(9);
  const std::vector<std::string> found =
      Check(kStart + "[genericversionquitifnotequal] '%%VERSION%%' '1.1'\r\n" +
            kChange);
  // One finding is expected, not one per language: its text names the languages that lack the
  // message.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0],
            "4:2: error: message 10, which [genericversionquitifnotequal] "
            "shows when it refuses the game, is missing from Strings.iff in "
            "FRENCH: the box would be empty");
}

TEST_F(ScriptCheckTest, TextsOutsideTheirCodePageAreReported) {
  // Both bytes are characters of code page 1252 too, so a check of single bytes would let this
  // text pass; it is the UTF-8 test that has to catch it.
  messages.languages[3][2].text = "Mise \xC3\xA0 jour";  // UTF-8
  // Index 4 is message 5. The offset in the report counts bytes from 0, unlike the columns of a
  // script: "bad " takes 0 to 3, and 0x81 is at 4.
  messages.languages[1][4].text = "bad \x81 byte";       // not in 1252
  // A valid pair of lead and second byte, which must give no finding; it shows that code page 932
  // is read in pairs and not byte by byte.
  messages.languages[15].push_back({"\x82\xA0", ""});    // Shift JIS
  // The text ends right after a lead byte, so the check must not look for the second one past the
  // end.
  messages.languages[15].push_back({"\x82", ""});        // half a pair
  Findings findings;
  CheckMessageTexts(messages, &findings);
  // These findings belong to no place in the script, so an empty script will do, and each takes
  // one line with no quoted text or caret. They come in order of language, English first, although
  // the French text was changed first.
  const std::string report = FormatFindings("s", "", findings);
  EXPECT_EQ(report,
            "Strings.iff: error: message 5 in ENGLISH (code page 1252) holds "
            "byte 0x81 at 4, which is no character of its code page\n"
            "Strings.iff: error: message 3 in FRENCH (code page 1252) is UTF-8 "
            "text, which the game's machines show as other characters: write "
            "it in the language's code page\n"
            "Strings.iff: error: message 2 in JAPANESE (code page 932) holds "
            "byte 0x82 at 0 without a valid second byte, which is no "
            "character of its code page\n");
  // The plural is used for 0 as well as for 3.
  EXPECT_EQ(Summary(findings), "3 errors, 0 warnings");
}

TEST(FindingFormatTest, QuotesTheLineWithACaretUnderTheColumn) {
  Findings findings;
  const std::string script = "first\r\n\t[writreg] 'a'\r\n";
  findings.Error(9, "unknown command [writreg]");
  // Added second but placed first in the script, so the report has to sort by position for it to
  // come out on top.
  findings.Warning(0, "something");
  // The caret line repeats the tab of the quoted line and puts a blank for the bracket, so the
  // caret stays under its column at any tab width.
  EXPECT_EQ(FormatFindings("script.txt", script, findings),
            "script.txt:1:1: warning: something\n"
            "first\n"
            "^\n"
            "script.txt:2:3: error: unknown command [writreg]\n"
            "\t[writreg] 'a'\n"
            "\t ^\n");
  // Counts of one take the singular, and a report without findings has a wording of its own.
  EXPECT_EQ(Summary(findings), "1 error, 1 warning");
  EXPECT_EQ(Summary(Findings()), "no problems found");
}

}  // namespace
}  // namespace updatecheck
