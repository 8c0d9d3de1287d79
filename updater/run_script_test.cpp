/*
 * Drives whole scripts through RunScriptText and RunScript against the fixture's fake platform.
 * What a script did is read back from the fake: the deletions in order, the files left and the
 * boxes shown. Most scripts use "del" as a probe, since each deletion shows which commands ran and
 * which argument they got. The BeginTest cases queue the answer to the question before the run,
 * because the box takes it while the script is running.
 */
#include "updater/run_script.h"

#include <gtest/gtest.h>

#include "platform/win32_values.h"
#include "updater/script_fixture.h"

namespace updater {
namespace {

class RunScriptTest : public ScriptFixture {
 protected:
  // The scripts name these files without a folder, so the fake resolves "a" to "C:\Package\a".
  RunScriptTest() {
    for (const char* name : {"a", "b", "c", "d"})
      fake.files.AddFile(std::string("C:\\Package\\") + name, name);
  }

  // The files deleted so far, in order.
  std::string Deleted() const {
    // Each change is one text, and the 11 characters of "DeleteFile " are cut off. What follows is
    // the path as the script wrote it, so deleting a and then b gives "ab".
    std::string deleted;
    for (const std::string& change : fake.files.Changes()) {
      if (change.rfind("DeleteFile ", 0) == 0) deleted += change.substr(11);
    }
    return deleted;
  }
};

TEST_F(RunScriptTest, ScriptsWithoutCommandsEndAtOnce) {
  // Each text yields an empty first name. "[" has no "]" after it, "]" and "[]" have nothing
  // before theirs, and in the last two the "del" comes after the end.
  for (const char* text : {"", "no brackets here", "[", "]", "[]",
                           "[]\r\n[del] 'a'", "remark [] [del] 'a'"}) {
    EXPECT_TRUE(RunScriptText(text)) << text;
  }
  EXPECT_EQ(Deleted(), "");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(RunScriptTest, WithoutABracketLeftTheNameRunsUpToTheNextClosingOne) {
  // Once "[" is no longer found, that cut consumes nothing, and the name is whatever stands before
  // the next "]": "del" directly after 'a', but " del" after 'b'.
  EXPECT_TRUE(RunScriptText("[del] 'a'del] 'b' del] 'c'"));
  // " del" is no name: blanks count.
  EXPECT_EQ(Deleted(), "ab");
}

TEST_F(RunScriptTest, CommandNamesMatchInAnyCaseButNotWithBlanks) {
  EXPECT_TRUE(RunScriptText(
      "[DEL] 'a'\r\n[ del] 'b'\r\n[del ] 'c'\r\n[rem] 'd'\r\n[Del] 'd'"));
  // [ del] and [del ] name nothing, so their arguments are skipped; [rem]
  // cuts nothing, so the next command takes its own argument.
  EXPECT_EQ(Deleted(), "ad");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(RunScriptTest, ArgumentsMayStandOnTheFollowingLines) {
  EXPECT_TRUE(
      RunScriptText("; remarks between commands are free\r\n"
                    "[del]\r\n  'a'\r\n\r\n  just words\r\n[del]\r\n'b'"));
  EXPECT_EQ(Deleted(), "ab");
}

TEST_F(RunScriptTest, ARemarkApostropheBeforeTheArgumentsShiftsThem) {
  EXPECT_TRUE(RunScriptText("[del] it's 'a' 'b'\r\n[del] 'c' -- don't\r\n"));
  // The apostrophe of "it's" opens the argument "s ", then "a" is a remark
  // between quotes; after the last argument an apostrophe does no harm.
  EXPECT_EQ(Deleted(), "c");
}

TEST_F(RunScriptTest, TooFewArgumentsTakeTheNextCommands) {
  // copy takes two; the del that follows loses its argument to it.
  fake.files.AddFolder("C:\\Out");
  // While copy looks for its second quote it passes over the text "[del]", so 'C:\Out\a' becomes
  // its target and the file is created there.
  EXPECT_TRUE(RunScriptText("[copy] 'a'\r\n[del] 'C:\\Out\\a'\r\n[del] 'b'"));
  EXPECT_TRUE(fake.files.Exists("C:\\Out\\a"));
  EXPECT_EQ(Deleted(), "b");
}

TEST_F(RunScriptTest, AZeroByteEndsTheScript) {
  // The lengths 19 and 11 keep the zero byte in the string; a plain literal would end at it. The
  // second script shrinks to "[del] 'c", whose quote never closes, so c stays.
  EXPECT_TRUE(RunScriptText(std::string("[del] 'a'\0[del] 'b'", 19)));
  EXPECT_TRUE(RunScriptText(std::string("[del] 'c\0d'", 11)));
  EXPECT_EQ(Deleted(), "a");
}

TEST_F(RunScriptTest, AStopEndsTheRunAtOnce) {
  EXPECT_FALSE(
      RunScriptText("[del] 'a'\r\n[writetest] 'missing'\r\n[del] 'b'"));
  EXPECT_EQ(Deleted(), "a");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"M6|M6|48"});
}

TEST_F(RunScriptTest, ReadsTheScriptFileOrScriptTxt) {
  fake.files.AddFile("C:\\Package\\script.txt", "[del] 'a'");
  // The blank at the end belongs to the name: the path reaches the file system untrimmed.
  fake.files.AddFile("C:\\Package\\other script.txt ", "[del] 'b'");
  EXPECT_TRUE(RunScript(""));
  EXPECT_TRUE(RunScript("other script.txt "));
  EXPECT_EQ(Deleted(), "ab");
}

TEST_F(RunScriptTest, AScriptThatDoesNotOpenShowsMessage5WithItsPath) {
  EXPECT_FALSE(RunScript("C:\\nowhere\\up.txt"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"M4|M5 C:\\nowhere\\up.txt|48"});
}

class BeginTest : public ScriptFixture {};

TEST_F(BeginTest, NoStopsWithoutAFurtherBox) {
  // GAME_PATH is set so that the answer No is the only reason left to stop.
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  fake.dialog.Answer({platform::kIdNo});
  EXPECT_FALSE(RunScriptText("[begin]\r\n[md] 'C:\\Package\\x'"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"M1|M3|68"});
  EXPECT_FALSE(fake.files.Exists("C:\\Package\\x"));
}

TEST_F(BeginTest, YesGoesOnWhenGamePathIsSetEvenEmpty) {
  // Being present is what counts: an empty value passes, an absent name does not.
  ScriptVariables.Set("GAME_PATH", "");
  fake.dialog.Answer({platform::kIdYes});
  EXPECT_TRUE(RunScriptText("[begin]\r\n[md] 'C:\\Package\\x'"));
  EXPECT_TRUE(fake.files.IsFolder("C:\\Package\\x"));
}

TEST_F(BeginTest, YesWithoutGamePathShowsMessage7) {
  fake.dialog.Answer({platform::kIdYes});
  EXPECT_FALSE(RunScriptText("[begin]\r\n[md] 'C:\\Package\\x'"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"M1|M3|68", "M4|M7|48"}));
  // Testing for the variable must not add it, as a creating read would.
  EXPECT_EQ(Variable("GAME_PATH"), "<absent>");
  EXPECT_FALSE(fake.files.Exists("C:\\Package\\x"));
}

TEST_F(BeginTest, ABoxThatCouldNotBeShownIsNoConsent) {
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  // 0 is what a message box returns when it fails; it has to stop the run just as No does.
  fake.dialog.Answer({0});
  EXPECT_FALSE(RunScriptText("[begin]\r\n[md] 'C:\\Package\\x'"));
  EXPECT_FALSE(fake.files.Exists("C:\\Package\\x"));
}

TEST_F(RunScriptTest, TheWatchIsToldOfEveryNameBeforeItRuns) {
  std::string seen;
  EXPECT_FALSE(RunScriptText(
      "[del] 'a'\r\n[Rem] x\r\n[writetest] 'missing'\r\n[del] 'b'",
      [&](const std::string& name, size_t position) {
        // Deleted() is read inside the call, which shows the order: nothing is deleted yet when
        // "del" is told, and "a" is gone by the next call. The first line takes 11 bytes with its
        // line end, so the second "[" is at 11 and its name at 12.
        seen += name + "@" + std::to_string(position) + " " + Deleted() + ";";
      }));
  // Names in lower case, passed-over ones too; the stop ends the calls.
  EXPECT_EQ(seen, "del@1 ;rem@12 a;writetest@21 a;");
}

}  // namespace
}  // namespace updater
