#include <gtest/gtest.h>

#include "platform/win32_values.h"
#include "updater/script_fixture.h"

namespace updater {
namespace {

using platform::kFileAttributeNormal;
using platform::kFileAttributeReadonly;

class FileCommandsTest : public ScriptFixture {
 protected:
  // C:\Package serves as the current folder, so a bare name such as new.dat means the file there,
  // while targets in C:\Game are given in full.
  FileCommandsTest() {
    ScriptVariables.Set("GAME_PATH", "C:\\Game");
    fake.files.AddFile("C:\\Package\\new.dat", "new");
    fake.files.AddFile("C:\\Game\\old.dat", "old");
  }
};

TEST_F(FileCommandsTest, CopyReplacesEvenAReadOnlyDestination) {
  // CopyFile cannot replace a read-only file; the copy succeeds because the command first sets the
  // destination's attributes to normal. For fresh.dat that step has no file to act on, and its
  // failure is ignored.
  fake.files.AddFile("C:\\Game\\locked.dat", "locked", kFileAttributeReadonly);
  EXPECT_TRUE(
      RunScriptText("[copy] 'new.dat' '%%GAME_PATH%%\\old.dat'\r\n"
                    "[copy] 'new.dat' '%%GAME_PATH%%\\locked.dat'\r\n"
                    "[copy] 'new.dat' '%%GAME_PATH%%\\fresh.dat'"));
  EXPECT_EQ(fake.files.Contents("C:\\Game\\old.dat"), "new");
  EXPECT_EQ(fake.files.Contents("C:\\Game\\locked.dat"), "new");
  EXPECT_EQ(fake.files.Contents("C:\\Game\\fresh.dat"), "new");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(FileCommandsTest, CopyStopsWhenTheSourceOrTheTargetFolderIsMissing) {
  const char* scripts[] = {
      "[copy] '%%GAME_PATH%%\\none.dat' 'C:\\Game\\x.dat'\r\n[del] "
      "'C:\\Game\\old.dat'",
      "[copy] 'C:\\Game\\no folder\\none.dat' 'C:\\Game\\x.dat'\r\n[del] "
      "'C:\\Game\\old.dat'",
  };
  const char* named[] = {"C:\\Game\\none.dat", "C:\\Game\\no folder\\none.dat"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(RunScriptText(scripts[i]));
    // A box reads caption|text|style. The 48 is the warning icon (0x30) with a plain OK button
    // (0).
    EXPECT_EQ(Boxes().back(), std::string("M4|M5 ") + named[i] + "|48");
  }
  // The destination's folder is missing: the box names the source.
  EXPECT_FALSE(
      RunScriptText("[copy] 'new.dat' 'C:\\Game\\no folder\\x.dat'\r\n[del] "
                    "'C:\\Game\\old.dat'"));
  EXPECT_EQ(Boxes().back(), "M4|M5 new.dat|48");
  EXPECT_TRUE(fake.files.Exists("C:\\Game\\old.dat"));
}

TEST_F(FileCommandsTest, CopyGoesOnAfterOtherFailures) {
  fake.files.AddFolder("C:\\Game\\folder.dat");  // access denied
  fake.files.AddFile("C:\\Game\\busy.dat", "busy");
  fake.files.HoldOpen("C:\\Game\\busy.dat");  // sharing violation
  RunReport report;
  EXPECT_TRUE(
      RunScriptText("[copy] 'new.dat' 'C:\\Game\\folder.dat'\r\n"
                    "[copy] 'new.dat' 'C:\\Game\\busy.dat'\r\n"
                    "[copy] '' 'C:\\Game\\old.dat'\r\n"
                    "[copy] 'C:\\Game\\missing*' 'C:\\Game\\none'\r\n"
                    "[del] 'C:\\Game\\old.dat'",
                    nullptr, &report));
  EXPECT_EQ(report.unchanged, (std::vector<std::string>{
                                  "C:\\Game\\folder.dat", "C:\\Game\\busy.dat"}));
  EXPECT_EQ(fake.files.Contents("C:\\Game\\busy.dat"), "busy");
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\old.dat"));
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

// The attributes are set before the check for empty arguments, so even a copy that does nothing
// has this effect.
TEST_F(FileCommandsTest, CopyClearsTheDestinationAttributesFirstAlways) {
  fake.files.AddFile("C:\\Game\\kept.dat", "kept", kFileAttributeReadonly);
  // An empty source copies nothing, yet the read-only mark is gone.
  EXPECT_TRUE(RunScriptText("[copy] '' 'C:\\Game\\kept.dat'"));
  EXPECT_EQ(fake.files.Contents("C:\\Game\\kept.dat"), "kept");
  EXPECT_EQ(fake.files.Attributes("C:\\Game\\kept.dat"), kFileAttributeNormal);
}

TEST_F(FileCommandsTest, CopyWithAWildcardCopiesEveryMatch) {
  fake.files.AddFile("C:\\Package\\res\\a.txt", "A");
  fake.files.AddFile("C:\\Package\\res\\b.txt", "B");
  fake.files.AddFile("C:\\Package\\res\\c.bin", "C");
  fake.files.AddFolder("C:\\Game\\Out");
  fake.files.AddFile("C:\\Game\\Out\\b.txt", "old B");
  fake.files.HoldOpen("C:\\Game\\Out\\b.txt");
  RunReport report;
  EXPECT_TRUE(RunScriptText("[copy] 'res\\*.txt*' '%%GAME_PATH%%\\Out'",
                            nullptr, &report));
  EXPECT_EQ(fake.files.Contents("C:\\Game\\Out\\a.txt"), "A");
  EXPECT_EQ(fake.files.Contents("C:\\Game\\Out\\b.txt"), "old B");
  EXPECT_EQ(report.unchanged,
            std::vector<std::string>{"C:\\Game\\Out\\b.txt"});
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\Out\\c.bin"));
}

TEST_F(FileCommandsTest, DeleteAndFolderCommandsPassOverFailures) {
  fake.files.AddFile("C:\\Game\\ro.dat", "ro", kFileAttributeReadonly);
  fake.files.AddFile("C:\\Game\\Cache\\1.tmp", "1");
  fake.files.AddFile("C:\\Game\\Cache\\2.tmp", "2");
  fake.files.AddFile("C:\\Game\\Cache\\keep.cfg", "k");
  fake.files.AddFolder("C:\\Game\\Cache\\sub.tmp");
  RunReport report;
  EXPECT_TRUE(
      RunScriptText("[del] '%%GAME_PATH%%\\old.dat'\r\n"
                    "[del] '%%GAME_PATH%%\\old.dat'\r\n"  // missing: passes
                    "[del] '%%GAME_PATH%%\\ro.dat'\r\n"   // read-only: stays
                    "[del] '%%GAME_PATH%%\\*.dat'\r\n"    // no wildcards
                    "[deldircontents] '%%GAME_PATH%%\\Cache\\*.tmp'\r\n"
                    "[md] '%%GAME_PATH%%\\Saves'\r\n"
                    "[md] '%%GAME_PATH%%\\Saves'\r\n"  // exists: passes
                    "[md] '%%GAME_PATH%%\\a\\b'\r\n"   // parent missing
                    "[del]",                           // no argument left
                    nullptr, &report));
  EXPECT_EQ(report.unchanged, std::vector<std::string>{"C:\\Game\\ro.dat"});
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\old.dat"));
  EXPECT_TRUE(fake.files.Exists("C:\\Game\\ro.dat"));
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\Cache\\1.tmp"));
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\Cache\\2.tmp"));
  EXPECT_TRUE(fake.files.Exists("C:\\Game\\Cache\\keep.cfg"));
  EXPECT_TRUE(fake.files.IsFolder("C:\\Game\\Cache\\sub.tmp"));
  EXPECT_TRUE(fake.files.IsFolder("C:\\Game\\Saves"));
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\a"));
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(FileCommandsTest, ExecRunsAProgramOfTheCurrentFolderAndWaits) {
  // The fake program creates patched.dat while it runs. The [copy] after it would stop the script
  // if the file were missing, so success shows that the command waited.
  fake.programs.on_run = [this](const fakes::RecordingPrograms::Run&) {
    fake.files.AddFile("C:\\Game\\patched.dat", "by the program");
  };
  EXPECT_TRUE(
      RunScriptText("[exec] 'patchcon.exe -q  \"%%GAME_PATH%%\\a b\" '\r\n"
                    "[copy] 'C:\\Game\\patched.dat' 'C:\\Game\\copy.dat'"));
  ASSERT_EQ(fake.programs.Runs().size(), 1u);
  EXPECT_EQ(fake.programs.Runs()[0].program, "C:\\Package\\patchcon.exe");
  // Only the first blank separates program and arguments. The double blank, the quotes and the
  // trailing blank reach the program unchanged.
  EXPECT_EQ(fake.programs.Runs()[0].command_line,
            "C:\\Package\\patchcon.exe -q  \"C:\\Game\\a b\" ");
  // The copy ran after the program had ended.
  EXPECT_EQ(fake.files.Contents("C:\\Game\\copy.dat"), "by the program");
}

TEST_F(FileCommandsTest, ExecCommandLines) {
  // "C:\" already ends in a backslash, so none is added. In "tool.exe " a blank is found with
  // nothing after it: the arguments are empty, but the separating blank stays in the command line.
  const struct {
    const char* folder;
    const char* command;
    const char* program;
    const char* command_line;
  } cases[] = {
      {"C:\\My Package", "setup /s", "C:\\My Package\\setup",
       "\"C:\\My Package\\setup\" /s"},  // a blank: the path is quoted
      {"C:\\My Package", "tool.exe", "C:\\My Package\\tool.exe",
       "\"C:\\My Package\\tool.exe\""},
      {"C:\\", "tool.exe x", "C:\\tool.exe", "C:\\tool.exe x"},
      {"C:\\Package", "tool.exe", "C:\\Package\\tool.exe",
       "C:\\Package\\tool.exe"},  // no blank: no arguments
      {"C:\\Package", "tool.exe ", "C:\\Package\\tool.exe",
       "C:\\Package\\tool.exe "},
  };
  for (const auto& c : cases) {
    // A new platform for each case replaces the fixture's, so its list of runs starts empty.
    fakes::FakePlatform platform;
    platform.files.SetCurrentFolder(c.folder);
    EXPECT_TRUE(RunScriptText(std::string("[exec] '") + c.command + "'"));
    ASSERT_EQ(platform.programs.Runs().size(), 1u) << c.command;
    EXPECT_EQ(platform.programs.Runs()[0].program, c.program);
    EXPECT_EQ(platform.programs.Runs()[0].command_line, c.command_line);
  }
}

TEST_F(FileCommandsTest, ExecWorksFromAFolderOfAThousandBytesAndMore) {
  // The path has 3 + 1200 = 1203 characters, more than the first buffer of 1000.
  // GetCurrentDirectory then returns the size needed, 1204 with the terminating null, and the
  // second call with that size returns the length 1203.
  const std::string folder = "C:\\" + std::string(1200, 'p');
  fake.files.SetCurrentFolder(folder);
  EXPECT_TRUE(RunScriptText("[exec] 'tool.exe a'"));
  ASSERT_EQ(fake.programs.Runs().size(), 1u);
  EXPECT_EQ(fake.programs.Runs()[0].command_line, folder + "\\tool.exe a");
}

TEST_F(FileCommandsTest, ExecGoesOnWhenNothingStartsOrNothingIsGiven) {
  fake.programs.starts = false;
  EXPECT_TRUE(RunScriptText(
      "[exec] 'missing.exe a'\r\n[exec] ''\r\n[del] 'C:\\Game\\old.dat'"));
  // The failed start is recorded as a run; the empty command returns before it gets that far.
  EXPECT_EQ(fake.programs.Runs().size(), 1u);
  EXPECT_FALSE(fake.files.Exists("C:\\Game\\old.dat"));
}

TEST_F(FileCommandsTest, ExecOrStopStopsWhenTheProgramFails) {
  const struct {
    bool starts;
    uint32_t exit_code;
    const char* message_11;  // empty: the table has none
    const char* box;         // empty: the run goes on
  } cases[] = {
      {true, 0, "", ""},
      {true, 3, "", "M4|setup ended with error 3.|48"},
      {true, 0xFFFFFFFD, "", "M4|setup ended with error -3.|48"},
      {false, 0, "", "M4|setup ended with error 2.|48"},  // not found
      {true, 7, "%d: %s in %%GAME_PATH%%", "M4|7: setup in C:\\Game|48"},
  };
  for (const auto& c : cases) {
    fakes::FakePlatform platform;
    platform.programs.starts = c.starts;
    platform.programs.ends_with = c.exit_code;
    platform.files.AddFile("C:\\Game\\old.dat", "old");
    strings::messageTable.SetText(11, 0, c.message_11);
    const bool goes_on = *c.box == '\0';
    EXPECT_EQ(RunScriptText("[execorstop] 'setup p.patch \"C:\\Game\"'\r\n"
                            "[del] 'C:\\Game\\old.dat'"),
              goes_on)
        << c.box;
    ASSERT_EQ(platform.programs.Runs().size(), 1u);
    EXPECT_EQ(platform.programs.Runs()[0].command_line,
              "C:\\Package\\setup p.patch \"C:\\Game\"");
    EXPECT_EQ(platform.files.Exists("C:\\Game\\old.dat"), !goes_on) << c.box;
    EXPECT_EQ(ShownBoxes(platform), goes_on ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.box});
  }
}

// patchcon's failures are told by their reason, and whether the game was
// changed before; a patch that needs a restart goes on.
TEST_F(FileCommandsTest, ExecOrStopTellsWhyThePatchFailed) {
  const struct {
    const char* before;  // a command before the patch
    uint32_t exit_code;
    const char* box;     // empty: the run goes on
  } cases[] = {
      {"", 5, "M4|M15\n\nM20|48"},
      {"", 3, "M4|M14\n\nM20|48"},
      {"", 71, "M4|M16\n\nM20|48"},
      {"", 72, "M4|M17\n\nM20|48"},
      {"", 73, "M4|M18\n\nM20|48"},
      {"", 0xFFFFFFFD, "M4|M19\n\nM20|48"},
      {"", 253, "M4|M19\n\nM20|48"},  // -3 as a Linux parent sees it
      {"", 4, "M4|M7\n\nM20|48"},
      {"", 7, "M4|M6\n\nM20|48"},
      {"", 1, "M4|M11\n\nM20|48"},
      {"[md] 'C:\\Game\\New'", 5, "M4|M15\n\nM21|48"},
      {"[md] 'C:\\Game'", 5, "M4|M15\n\nM20|48"},  // exists: no change
      {"[patchsku3english] '3' 'USEnglish' 'SOFTWARE\\Maker' 'Language'", 5,
       "M4|M15\n\nM21|48"},  // the language value was corrected
      {"", 3010, ""},
  };
  for (int n = 1; n <= 21; ++n) {  // in English and in UK English
    strings::messageTable.SetText(n, 0, "M" + std::to_string(n));
    strings::messageTable.SetText(n, strings::kUkEnglish - 1,
                                  "M" + std::to_string(n));
  }
  for (const auto& c : cases) {
    fakes::FakePlatform platform;
    platform.programs.ends_with = c.exit_code;
    platform.files.AddFile("C:\\Game\\old.dat", "old");
    platform.registry.AddKey("SOFTWARE\\Maker");
    const bool goes_on = *c.box == '\0';
    RunReport report;
    EXPECT_EQ(RunScriptText(std::string(c.before) +
                                "\r\n[execorstop] 'PatchCon.exe p.patch'\r\n"
                                "[del] 'C:\\Game\\old.dat'",
                            nullptr, &report),
              goes_on)
        << c.exit_code;
    EXPECT_EQ(platform.files.Exists("C:\\Game\\old.dat"), !goes_on);
    EXPECT_EQ(ShownBoxes(platform), goes_on ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.box})
        << c.exit_code;
    EXPECT_EQ(report.restartNeeded, c.exit_code == 3010);
  }
}

TEST_F(FileCommandsTest, ExecNotesARestartThatThePatchNeeds) {
  for (const uint32_t exit_code : {3010u, 0u, 5u}) {
    fakes::FakePlatform platform;
    platform.programs.ends_with = exit_code;
    RunReport report;
    EXPECT_TRUE(RunScriptText("[exec] 'patchcon p.patch'\r\n[exec] 'setup'",
                              nullptr, &report));
    EXPECT_EQ(report.restartNeeded, exit_code == 3010) << exit_code;
  }
}

TEST_F(FileCommandsTest, WriteTestStopsWhenTheFileDoesNotOpenForWriting) {
  fake.files.AddFile("C:\\Game\\ro.dat", "ro", kFileAttributeReadonly);
  fake.files.AddFile("C:\\Game\\game.exe", "running");
  fake.files.HoldOpen("C:\\Game\\game.exe");
  // The file is opened with kOpenExisting for reading and writing, so a missing file fails instead
  // of being created, just as a read-only or held one does.
  for (const char* file : {"missing.dat", "ro.dat", "game.exe"}) {
    EXPECT_FALSE(RunScriptText(std::string("[writetest] '%%GAME_PATH%%\\") +
                               file + "'\r\n[del] 'C:\\Game\\old.dat'"))
        << file;
    EXPECT_EQ(Boxes().back(), "M6|M6|48");
  }
  EXPECT_TRUE(fake.files.Exists("C:\\Game\\old.dat"));
}

TEST_F(FileCommandsTest, WriteTestChangesNothingWhenTheFileOpens) {
  EXPECT_TRUE(RunScriptText("[writetest] '%%GAME_PATH%%\\old.dat'"));
  EXPECT_EQ(fake.files.Contents("C:\\Game\\old.dat"), "old");
  EXPECT_TRUE(fake.files.Changes().empty());
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

}  // namespace
}  // namespace updater
