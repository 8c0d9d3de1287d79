#include "tools/updatecheck/script_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/format/patch_format.h"
#include "platform/file_system.h"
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

// A patch file that changes no file, or the file |path|: what the checker
// reads of one.
std::string PatchBytes(const std::string& path = "") {
  deltaeng::PatchTable table;
  table.product = "Game 1.2";
  if (!path.empty()) {
    deltaeng::PatchEntry entry;
    entry.path = path;
    table.entries.push_back(entry);
  }
  return deltaeng::EncodePatchHead(table);
}

class ScriptCheckTest : public ::testing::Test {
 protected:
  ScriptCheckTest() {
    fake.files.AddFile("C:\\Package\\files\\a.txt", "a");
    fake.files.AddFile("C:\\Package\\patchcon.exe", "program");
    fake.files.AddFile("C:\\Package\\setup.msi", "installer");
    fake.files.AddFile("C:\\Package\\DELTAENG.dll", "engine");
    fake.files.AddFile("C:\\Package\\bad.patch", "not a patch at all");
    for (const char* patch : {"program.patch", "data.patch"})
      fake.files.AddFile(std::string("C:\\Package\\") + patch, PatchBytes());
    for (const char* patch : {"to-1.2.patch", "to-1.3.patch"})
      fake.files.AddFile(std::string("C:\\Package\\") + patch,
                         PatchBytes("Bin\\Game.exe"));
    // Every message that updater shows, message 12 with the %s of its
    // names.
    for (strings::LanguageCode language : {1, 3}) {
      for (int n = 1; n <= 21; ++n)
        messages.languages[language].push_back(
            {"M" + std::to_string(n) + (n == 12 ? " %s" : ""), ""});
    }
  }

  // Each finding as "LINE:COLUMN: error|warning: TEXT", in script order,
  // after those about other files ("Strings.iff: warning: TEXT").
  std::vector<std::string> Check(const std::string& script) {
    Findings findings;
    CheckScript(script, PackageContext{"C:\\Package", &messages}, &findings);
    std::vector<std::string> shown;
    const std::string report = FormatFindings("s", script, findings);
    // The heading of a finding in the script ("s:L:C: ...") is followed by
    // two lines that quote the line and place the caret; one about another
    // file is its heading alone.
    size_t start = 0;
    while (start < report.size()) {
      size_t end = report.find('\n', start);
      const bool in_script = report.compare(start, 2, "s:") == 0;
      shown.push_back(report.substr(start + (in_script ? 2 : 0),
                                    end - start - (in_script ? 2 : 0)));
      for (int quoted = 0; in_script && quoted < 2; ++quoted)
        end = report.find('\n', end + 1);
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
       {"4:21: error: [copy] lacks its second argument, the destination: "
        "updater takes it from line 5, past the next command, which then "
        "misses its own: '%%GAME_PATH%%\\old.txt'"}},
      {"a missing argument at the end of the script",
       kStart + kChange + "[writereg] 'SOFTWARE\\Maker\\Game' 'Version'\r\n",
       {"5:43: error: [writereg] lacks its third argument, the data: no "
        "quote is left after it"}},
      {"two missing arguments at the end of the script",
       kStart + kChange + "[writereg] 'SOFTWARE\\Maker\\Game'\r\n",
       {"5:33: error: [writereg] lacks its second argument, the value name, "
        "and its third, the data: no quote is left after it"}},
      {"a missing argument before the arguments of the next commands",
       kStart + "[writereg] 'SOFTWARE\\Maker\\Game'\r\n" + kChange +
           "[md] '%%GAME_PATH%%\\new'\r\n",
       {"4:33: error: [writereg] lacks its second argument, the value name: "
        "updater takes it from line 5, past the next command, which then "
        "misses its own: '%%GAME_PATH%%\\old.txt'"}},
      {"arguments in double quotes",
       kStart + "[copy] \"files\\a.txt\" \"%%GAME_PATH%%\\a.txt\"\r\n" +
           kChange,
       {"4:8: error: arguments go in single quotes: write 'files\\a.txt' "
        "'%%GAME_PATH%%\\a.txt'; in double quotes updater takes none here, "
        "and takes them from the commands after it"}},
      {"arguments in double quotes, then a remark that quotes a word",
       kStart +
           "[copy] \"files\\a.txt\" \"%%GAME_PATH%%\\a.txt\" ; the \"new\" "
           "one\r\n" +
           kChange,
       {"4:8: error: arguments go in single quotes: write 'files\\a.txt' "
        "'%%GAME_PATH%%\\a.txt'; in double quotes updater takes none here, "
        "and takes them from the commands after it"}},
      {"arguments in double quotes, then a remark with an apostrophe",
       kStart +
           "[copy] \"files\\a.txt\" \"%%GAME_PATH%%\\a.txt\" ; the game's "
           "file\r\n" +
           kChange,
       {"4:8: error: arguments go in single quotes: write 'files\\a.txt' "
        "'%%GAME_PATH%%\\a.txt'; in double quotes updater takes none here, "
        "and takes them from the commands after it"}},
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
        "6:21: error: [testreg] lacks its third argument, the value name: no "
        "quote is left after it"}},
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
       kStart + "[set] '%%NAME%%' 'STRING_22'\r\n" + kChange,
       {"4:19: error: STRING_22 asks for message 22, which Strings.iff lacks "
        "in ENGLISH, FRENCH: [set] stores the empty text"}},
      {"a text of the script in the updater's message 12",
       kStart + "[set] '%%NAME%%' 'STRING_12'\r\n" + kChange,
       {"4:19: warning: STRING_12 names message 12, which is updater's own "
        "now: it shows it when it could not change a file or value, and that "
        "box would show this text; the script's own texts begin at message "
        "22: move this one to a number from 22 up, in Strings.iff too, and "
        "name that number here"}},
      {"a text of the script in the updater's message 21",
       kStart + "[set] '%%NAME%%' 'STRING_21'\r\n" + kChange,
       {"4:19: warning: STRING_21 names message 21, which is updater's own "
        "now: it shows it to say whether the game was changed when a patch "
        "failed, and that box would show this text; the script's own texts "
        "begin at message 22: move this one to a number from 22 up, in "
        "Strings.iff too, and name that number here"}},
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
      {"a tab after the program's name",
       kStart + "[execorstop] 'patchcon\tprogram.patch\t\"%%GAME_PATH%%\"'\r\n",
       {"4:23: error: a tab does not end the program's name, which runs to "
        "the first blank: [execorstop] finds no program, and nothing runs; "
        "write a blank after 'patchcon'"}},
      {"patchcon without the install folder",
       kStart + "[execorstop] 'patchcon program.patch'\r\n",
       {"4:15: warning: patchcon gets no install folder: it asks the player "
        "on its console to confirm the folder that the registry names, or to "
        "type one; give it the folder: [execorstop] 'patchcon program.patch "
        "\"%%GAME_PATH%%\"'"}},
      {"patchcon told to take the registry's folder",
       kStart + "[execorstop] 'patchcon program.patch -yes'\r\n", {}},
      {"a missing patch file",
       kStart + "[execorstop] 'patchcon extra.patch \"%%GAME_PATH%%\"'\r\n",
       {"4:15: error: patchcon needs the patch file 'extra.patch', which the "
        "package lacks"}},
      {"a damaged patch file",
       kStart + "[execorstop] 'patchcon bad.patch \"%%GAME_PATH%%\"'\r\n",
       {"4:15: error: the patch file 'bad.patch' is damaged: "}},
      {"patches run as one",
       kStart +
           "[execorstop] 'patchcon program.patch data.patch "
           "\"%%GAME_PATH%%\"'\r\n",
       {}},
      {"a patch file named by a variable without blanks",
       kStart + "[set] '%%PATCH%%' 'program.patch'\r\n" +
           "[execorstop] 'patchcon %%PATCH%% \"%%GAME_PATH%%\"'\r\n",
       {}},
      {"patchcon run by [exec]",
       kStart + "[exec] 'patchcon program.patch \"%%GAME_PATH%%\"'\r\n",
       {"4:2: error: [exec] goes on when patchcon fails: the update would run "
        "on and record the new version over old files; write [execorstop], "
        "which stops it there and tells the player why"}},
      {"the folder outside double quotes",
       kStart + "[execorstop] 'patchcon program.patch %%GAME_PATH%%'\r\n",
       {"4:38: error: %%GAME_PATH%% stands outside double quotes on "
        "patchcon's command line: a blank in its value (as in C:\\Program "
        "Files) splits it into two names, and patchcon refuses the line or "
        "takes the wrong folder; write \"%%GAME_PATH%%\""}},
      {"the folder outside double quotes after two patches",
       kStart +
           "[execorstop] 'patchcon program.patch data.patch "
           "%%GAME_PATH%%\\Data'\r\n",
       {"4:49: error: %%GAME_PATH%% stands outside double quotes on "
        "patchcon's command line: a blank in its value (as in C:\\Program "
        "Files) splits it into two names, and patchcon refuses the line or "
        "takes the wrong folder; write \"%%GAME_PATH%%\""}},
      {"patches run one after the other",
       kStart +
           "[execorstop] 'patchcon program.patch \"%%GAME_PATH%%\"'\r\n"
           "[execorstop] 'patchcon data.patch \"%%GAME_PATH%%\"'\r\n",
       {"5:2: warning: patchcon runs again here: when a later run fails, the "
        "game keeps what the runs before it changed, half updated; run the "
        "patches as one, which changes nothing unless every file of every "
        "patch fits: [execorstop] 'patchcon \"program.patch\" \"data.patch\" "
        "\"%%GAME_PATH%%\"'"}},
      {"patches in turn of the same file",
       kStart +
           "[execorstop] 'patchcon to-1.2.patch \"%%GAME_PATH%%\"'\r\n"
           "[execorstop] 'patchcon to-1.3.patch \"%%GAME_PATH%%\"'\r\n",
       {"5:2: warning: patchcon runs again here, on Bin\\Game.exe, which "
        "to-1.2.patch changes first: when a later run fails, the game keeps "
        "what the runs before it changed, half updated, and one run of both "
        "would find the file in neither of this patch's versions; make one "
        "patch from the version that the game has to the newest with "
        "patchbuild"}},
      {"a program of the game replaced without a writetest",
       kStart + "[copy] 'files\\a.txt' '%%GAME_PATH%%\\Game.exe'\r\n",
       {"4:23: warning: [copy] replaces '%%GAME_PATH%%\\Game.exe', which the "
        "game holds open while it runs: then it fails without a word and the "
        "update goes on; where the game has it, stop first with [writetest] "
        "'%%GAME_PATH%%\\Game.exe' after [begin]"}},
      {"a library of the game deleted without a writetest",
       kStart + "[writetest] '%%GAME_PATH%%\\Game.exe'\r\n" +
           "[del] '%%GAME_PATH%%\\Sound.DLL'\r\n" +
           "[copy] 'files\\a.txt' '%%GAME_PATH%%\\game.exe'\r\n",
       {"5:8: warning: [del] deletes '%%GAME_PATH%%\\Sound.DLL', which the "
        "game holds open while it runs: then it fails without a word and the "
        "update goes on; where the game has it, stop first with [writetest] "
        "'%%GAME_PATH%%\\Sound.DLL' after [begin]"}},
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
    const std::vector<std::string> found = Check(c.script);
    ASSERT_EQ(found.size(), c.findings.size()) << c.what << ": " << [&] {
      std::string all;
      for (const std::string& f : found) all += "\n  " + f;
      return all;
    }();
    for (size_t i = 0; i < found.size(); ++i) {
      // A finding ends with the text expected, or, for the damaged patch,
      // with the reader's own words after it.
      EXPECT_EQ(found[i].substr(0, c.findings[i].size()), c.findings[i])
          << c.what;
    }
  }
}

// A script saved with LF line ends reads as with CR LF: updater ends a
// line, that of a list too, at either.
TEST_F(ScriptCheckTest, LineFeedsAloneEndLinesAsCrLfDoes) {
  const std::string script =
      "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Install Dir'\n"
      "[10readreg] '%%VERSION%%' 'SOFTWARE\\Maker\\Game' 'Version'\n"
      "[genericversionquitifnotequal] '%%VERSION%%' '1.1'\n"
      "[begin]\n[del] '%%GAME_PATH%%\\old.txt'\n";
  EXPECT_EQ(Check(script), std::vector<std::string>{});
  EXPECT_EQ(Check(script.substr(0, script.find("[begin]")) +
                  "[genericversionquitifnotequal] '%%VERSION%%'\n'1.1'\n" +
                  "[begin]\n[del] '%%GAME_PATH%%\\old.txt'\n"),
            std::vector<std::string>{
                "5:1: error: the list of [genericversionquitifnotequal] "
                "continues on line 5: a list must stand on the command's own "
                "line, so these items are skipped"});
}

TEST_F(ScriptCheckTest, MessagesMissingInOneLanguageAreNamed) {
  const std::string patch =
      "[execorstop] 'patchcon program.patch \"%%GAME_PATH%%\"'\r\n";
  // What the warning of messages 12 to 21 says after their names and
  // language.
  const std::string built_in =
      ": the player sees their built-in English texts under the caption of "
      "their language; translate sample/Strings.txt's";
  const struct {
    const char* what;
    int french_size;                // of the FRENCH table
    std::vector<int> french_empty;  // FRENCH messages left empty
    std::string script;
    std::vector<std::string> findings;
  } cases[] = {
      {"beyond the table", 9, {},
       kStart + "[genericversionquitifnotequal] '%%VERSION%%' '1.1'\r\n" +
           kChange,
       {"Strings.iff: warning: message 12, which updater shows when it could "
        "not change a file or value, is missing or empty in FRENCH: the "
        "player sees its built-in English text under the caption of their "
        "language; translate sample/Strings.txt's",
        "4:2: error: message 10, which [genericversionquitifnotequal] shows "
        "when it refuses the game, is missing from Strings.iff in FRENCH: the "
        "box would be empty"}},
      {"an empty text", 21, {5},
       kStart + "[copy] 'files\\a.txt' '%%GAME_PATH%%\\a.txt'\r\n",
       {"4:2: error: message 5, which [copy] shows when the source is "
        "missing, is missing from Strings.iff in FRENCH: the box would be "
        "empty"}},
      {"message 11", 21, {11}, kStart + patch,
       {"4:2: warning: message 11, which [execorstop] shows when the program "
        "fails, is missing from Strings.iff in FRENCH: the player sees the "
        "built-in English text \"%s ended with error %d.\" under the caption "
        "of their language"}},
      // The updater's own boxes from 12 on: one warning for the language,
      // naming those that the script's commands show.
      {"messages 12 to 21 beyond the table", 11, {},
       kStart + patch + "[copy] 'files\\a.txt' '%%GAME_PATH%%\\a.txt'\r\n",
       {"Strings.iff: warning: messages 12 to 21, which updater shows when it "
        "could not change a file or value, when a patch finishes only at the "
        "restart of Windows, to say why a patch failed and to say whether "
        "the game was changed when a patch failed, are missing or empty in "
        "FRENCH" + built_in}},
      {"some of them empty", 21, {13, 16, 17, 21}, kStart + patch,
       {"Strings.iff: warning: messages 13, 16 to 17, 21, which updater shows "
        "when a patch finishes only at the restart of Windows, to say why a "
        "patch failed and to say whether the game was changed when a patch "
        "failed, are missing or empty in FRENCH" + built_in}},
      {"only those that the script shows", 11, {},
       kStart + "[exec] 'fix \"%%GAME_PATH%%\"'\r\n",
       {}},
      {"those of a patch run by [exec]", 12, {}, kStart +
           "[exec] 'patchcon program.patch \"%%GAME_PATH%%\"'\r\n",
       {"Strings.iff: warning: message 13, which updater shows when a patch "
        "finishes only at the restart of Windows, is missing or empty in "
        "FRENCH: the player sees its built-in English text under the caption "
        "of their language; translate sample/Strings.txt's",
        "4:2: error: [exec] goes on when patchcon fails: the update would run "
        "on and record the new version over old files; write [execorstop], "
        "which stops it there and tells the player why"}},
  };
  fake.files.AddFile("C:\\Package\\fix.exe", "program");
  const auto full = messages.languages[3];
  for (const auto& c : cases) {
    messages.languages[3] = full;
    messages.languages[3].resize(c.french_size);
    for (int n : c.french_empty) messages.languages[3][n - 1].text = "";
    EXPECT_EQ(Check(c.script), c.findings) << c.what;
  }
}

// Each language that lacks the updater's own boxes is named once, however
// many commands show them; a language that has them is not.
TEST_F(ScriptCheckTest, MessagesOfTheUpdatersBoxesAreNamedOncePerLanguage) {
  messages.languages[4] = messages.languages[1];  // GERMAN
  for (strings::LanguageCode language : {1, 3})
    messages.languages[language].resize(11);
  const std::vector<std::string> found =
      Check(kStart + "[del] '%%GAME_PATH%%\\a.txt'\r\n" +
            "[copy] 'files\\a.txt' '%%GAME_PATH%%\\a.txt'\r\n");
  const std::vector<std::string> expected = {"ENGLISH", "FRENCH"};
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i],
              "Strings.iff: warning: message 12, which updater shows when it "
              "could not change a file or value, is missing or empty in " +
                  expected[i] +
                  ": the player sees its built-in English text under the "
                  "caption of their language; translate sample/Strings.txt's");
  }
}

// A patchcon that the package has without its engine library beside it
// cannot start on any player's machine.
TEST_F(ScriptCheckTest, PatchconWithoutItsEngineLibraryIsReported) {
  const std::string script =
      kStart + "[execorstop] 'patchcon program.patch \"%%GAME_PATH%%\"'\r\n";
  const struct {
    const char* linux_program;   // added as "patchcon" when set
    const char* removed;         // a file of the fixture taken away
    const char* linux_library;   // added when set
    std::vector<std::string> findings;
  } cases[] = {
      {nullptr, "DELTAENG.dll", nullptr,
       {"4:15: error: patchcon.exe needs DELTAENG.dll beside it, which the "
        "package lacks: patchcon.exe does not start (exit code -1073741515), "
        "and every player's update fails"}},
      {"ELF", nullptr, nullptr,
       {"4:15: error: patchcon needs libDELTAENG.so beside it, which the "
        "package lacks: patchcon does not start (exit code 127), and every "
        "player's update fails"}},
      {"ELF", nullptr, "libDELTAENG.so", {}},
  };
  for (const auto& c : cases) {
    fakes::FakePlatform own;
    own.files.AddFile("C:\\Package\\patchcon.exe", "program");
    own.files.AddFile("C:\\Package\\DELTAENG.dll", "engine");
    own.files.AddFile("C:\\Package\\program.patch", PatchBytes());
    if (c.linux_program != nullptr)
      own.files.AddFile("C:\\Package\\patchcon", c.linux_program);
    if (c.linux_library != nullptr)
      own.files.AddFile(std::string("C:\\Package\\") + c.linux_library, "so");
    if (c.removed != nullptr)
      platform::Files().DeleteFile(std::string("C:\\Package\\") + c.removed);
    EXPECT_EQ(Check(script), c.findings) << c.removed;
  }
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

// updater puts the names of the files and values that it could not change
// where the first %s of message 12 stands; without one they are not shown.
TEST_F(ScriptCheckTest, MessageTwelveWithoutItsPercentSIsReported) {
  const struct {
    const char* english;
    const char* french;
    std::string report;
  } cases[] = {
      {"Not changed:\n%s", "Pas modifi\xE9s :\n%s", ""},
      {"Not changed:\n%s", "", ""},  // the built-in text has it
      {"Not changed.", "Pas modifi\xE9s : %d",
       "Strings.iff: warning: message 12 has no %s in ENGLISH, FRENCH: "
       "updater puts the names of the files and values that it could not "
       "change where the first %s stands, so the player would not see which "
       "they are; write %s where the names go, one a line\n"},
      {"Not changed: %-5s %%s", "Pas modifi\xE9s :\n%s",
       "Strings.iff: warning: message 12 has no %s in ENGLISH: updater puts "
       "the names of the files and values that it could not change where "
       "the first %s stands, so the player would not see which they are; "
       "write %s where the names go, one a line\n"},
  };
  for (const auto& c : cases) {
    messages.languages[1][11].text = c.english;
    messages.languages[3][11].text = c.french;
    Findings findings;
    CheckMessageTexts(messages, &findings);
    EXPECT_EQ(FormatFindings("s", "", findings), c.report) << c.english;
  }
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

// A finding that quotes an argument across lines stays on its own line, as
// editors that jump to FILE:LINE:COLUMN read it.
TEST(FindingFormatTest, LineEndsInATextAreShownAsEscapes) {
  Findings findings;
  findings.Error(0, "needs 'a.txt\r\n', which the package lacks");
  EXPECT_EQ(FormatFindings("script.txt", "[copy] 'a.txt\r\n'", findings),
            "script.txt:1:1: error: needs 'a.txt\\r\\n', which the package "
            "lacks\n"
            "[copy] 'a.txt\n"
            "^\n");
}

}  // namespace
}  // namespace updatecheck
