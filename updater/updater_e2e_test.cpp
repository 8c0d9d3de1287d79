// The real updater program run in a throw-away sandbox: a package folder
// with its script and res/ tree, and a prefix with a game installed under
// drive C: and its registry values in system.reg. Boxes are answered on
// standard input and read from standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/posix/registry/fake_wine_server.h"
#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/str_data.h"
#include "testing/sandbox.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testkit::Sandbox;

// The scripts below spell this key out themselves, so a change here has to be made in them too.
constexpr char kGameKey[] = "Software\\Maker\\Game";

// One message box as the terminal dialogue shows it.
struct Box {
  std::string kind;  // info, warning, error or none
  std::string caption;
  std::string text;
};

// The boxes on standard error: each starts with a line "[KIND] CAPTION";
// its text runs to the next such line or to a "[y/n]? " prompt.
std::vector<Box> BoxesOf(const std::string& errors) {
  // Walks the output line by line. A header opens a new box, later lines are added to the last
  // box, and a prompt closes its text until the next header.
  std::vector<Box> boxes;
  size_t at = 0;
  bool in_text = false;
  while (at < errors.size()) {
    size_t end = errors.find('\n', at);
    // The last line may lack its line end; it then runs to the end of the output, and the step
    // past it ends the loop.
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(at, end - at);
    at = end + 1;
    bool header = false;
    for (const char* kind : {"info", "warning", "error", "none"}) {
      // The mark ends in a blank, so a box without a caption, "[info]" alone on its line, needs
      // the second comparison.
      const std::string mark = std::string("[") + kind + "] ";
      if (line.compare(0, mark.size(), mark) == 0 ||
          line == std::string("[") + kind + "]") {
        // The size test guards substr: the line "[info]" has 6 characters and its mark 7, and a
        // start beyond the end would throw.
        boxes.push_back(
            Box{kind, line.size() > mark.size() ? line.substr(mark.size()) : "",
                ""});
        header = true;
        in_text = true;
        break;
      }
    }
    // Lines before the first header belong to no box and are dropped, which also keeps
    // boxes.back() below from being called on an empty list.
    if (header || boxes.empty()) continue;
    // Anything else on the prompt's line is dropped with it, and so are the lines after it up to
    // the next header.
    if (line.compare(0, 7, "[y/n]? ") == 0) {
      in_text = false;
      continue;
    }
    if (in_text) {
      Box& box = boxes.back();
      // The line break goes between lines only: "a", "" and "b" become "a\n\nb", while empty lines
      // before the first text leave no trace.
      box.text += (box.text.empty() ? "" : "\n") + line;
    }
  }
  return boxes;
}

// Each box of |errors| as "kind|caption|text".
std::vector<std::string> Shown(const std::string& errors) {
  std::vector<std::string> shown;
  for (const Box& box : BoxesOf(errors))
    shown.push_back(box.kind + "|" + box.caption + "|" + box.text);
  return shown;
}

// The boxes of the sample message file, in English.
const char kQuestion[] =
    "info|Game Update|This will update your game. Continue?";
const char kCompleted[] = "none|Game Update|The update is complete.";
const char kNotFound[] =
    "warning|Update Error|The game or a value that the update needs was not "
    "found.";
// The same message serves as caption and as text, so it appears on both sides of the bar.
const char kCannotWrite[] =
    "warning|A file of the game cannot be changed. Please close the game and "
    "try again.|A file of the game cannot be changed. Please close the game "
    "and try again.";
const char kWrongVersion[] =
    "warning|Game Update|This update is not for the version of your game.";
const char kWrongLanguage[] =
    "error|Game Update|This update is not for the language of your game.";

// Gives each test a fresh sandbox with an installed game and a package that fits it. The tests
// then change only what they are about: the registry values, the script or the message file.
class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    game_ = sandbox_.drive_c() / "Games" / "Game";
    Sandbox::Write(game_ / "Game.exe", "game 1.1");
    Sandbox::Write(game_ / "Data" / "a.dat", "old a");
    Sandbox::Write(game_ / "Data" / "locked.dat", "old locked");
    // Read-only on purpose: copy has to replace this file all the same, while writetest has to
    // stop on it.
    Sandbox::MakeReadOnly(game_ / "Data" / "locked.dat");
    // Two files that match "*.tmp" and one that does not, so that emptying by pattern can be told
    // from emptying the whole folder.
    Sandbox::Write(game_ / "Cache" / "1.tmp", "1");
    Sandbox::Write(game_ / "Cache" / "2.tmp", "2");
    Sandbox::Write(game_ / "Cache" / "keep.cfg", "keep");
    fs::create_directories(game_ / "UserData" / "Web Templates" / "English" /
                           "0_Vale_Lane");
    // French carries the number 3 where English and Polish carry 0, so a test can see that the
    // number is taken from the installed folder and not from the package.
    fs::create_directories(game_ / "UserData" / "Web Templates" / "French" /
                           "3_Vale_Lane");
    fs::create_directories(game_ / "UserData" / "Web Templates" / "Polish" /
                           "0_Vale_Lane");
    fs::create_directories(game_ / "UserData" / "Web Templates" /
                           "Localization_Templates");
    // These values pass all the tests in kUpdateScript. SetRegistry replaces the whole set, so a
    // test that calls it again must list each value its script needs.
    sandbox_.SetRegistry({{kGameKey, "Install Dir", "C:\\Games\\Game", false},
                          {kGameKey, "Version", "1.1", false},
                          {kGameKey, "Language", "USEnglish", false},
                          {kGameKey, "SKU", "1", true}});

    const fs::path package = sandbox_.package();
    Sandbox::Write(package / "new" / "a.dat", "new a");
    Sandbox::Write(package / "new" / "locked.dat", "new locked");
    Sandbox::Write(package / "new" / "extra1.dat", "extra 1");
    Sandbox::Write(package / "new" / "extra2.dat", "extra 2");
    // The only language folder under res, so the French and Polish templates are filled from it as
    // well.
    const fs::path res = package / "res" / "USENGLISH";
    // Each file holds its own name, so a check of the contents also shows which source reached the
    // target.
    for (const char* file : {"navigation.html", "publish.html"})
      Sandbox::Write(res / file, file);
    for (const char* file : {"iagree.gif", "idisagree.gif", "vert_line.gif",
                             "connection_header.gif"})
      Sandbox::Write(res / "NeighborhoodGFX" / file, file);
    for (const char* file :
         {"scrapbookX.html", "scrapnav_next_a.gif", "scrapnav_next_b.gif",
          "scrapnav_prev_a.gif", "scrapnav_prev_b.gif"})
      Sandbox::Write(res / "0_Vale_Lane" / file, file);
    Sandbox::Write(package / "res" / "localization_templates" / "ThaiHTML.txt",
                   "thai");
    // A program of the package: writes its arguments, one per line.
    Sandbox::Write(package / "recorder.exe",
                   "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done "
                   ">\"$(dirname \"$0\")/arguments.txt\"\nexit 3\n");
    // The recorder is a shell script under a Windows name and cannot be started without its
    // execute bit. It takes its folder from $0, so arguments.txt lands in the package whatever the
    // current folder is.
    fs::permissions(package / "recorder.exe", fs::perms::owner_exec,
                    fs::perm_options::add);
    // The message file of the sample package, built from sample/Strings.txt:
    // English, French and German.
    fs::copy_file(SAMPLE_STRINGS, sandbox_.package() / "Strings.iff");
  }

  // Writes script.txt even when |arguments| names another script, so the default script is there
  // to be run by mistake. |input| is all of standard input: an empty text means that a question
  // meets its end at once.
  Sandbox::Result RunScript(const std::string& script, const std::string& input,
                            const std::vector<std::string>& arguments = {}) {
    Sandbox::Write(sandbox_.package() / "script.txt", script);
    return sandbox_.Run(UPDATER_PROGRAM, arguments, input);
  }

  // Empty when the file does not exist, which is how the tests check a deletion.
  std::optional<std::string> GameFile(const fs::path& relative) const {
    return Sandbox::Read(game_ / relative);
  }

  Sandbox sandbox_;
  fs::path game_;
};

// The commands of a typical update: find the game, test it, ask, change it.
constexpr char kUpdateScript[] =
    "; A sample update: it's for version 1.1 only.\r\n"
    "[readreg] '%%GAME_PATH%%' 'Software\\Maker\\Game' 'Install Dir'\r\n"
    "[10readreg] '%%VERSION%%' 'Software\\Maker\\Game' 'Version'\r\n"
    "[testreg] '%%LANGUAGE%%' 'Software\\Maker\\Game' 'Language'\r\n"
    "[testreg] '%%SKU%%' 'Software\\Maker\\Game' 'SKU'\r\n"
    "[setlanguage] '%%LANGUAGE%%'\r\n"
    "[genericversionquitifnotequal] '%%VERSION%%' '1.0' '1.1'\r\n"
    "[languageversionquitifnotequal] '%%LANGUAGE%%' 'USEnglish' 'UKEnglish'\r\n"
    "[begin]\r\n"
    "[writetest] '%%GAME_PATH%%\\Game.exe'\r\n"
    "[copy] 'new\\a.dat' '%%GAME_PATH%%\\Data\\a.dat'\r\n"
    "[copy] 'new\\locked.dat' '%%GAME_PATH%%\\Data\\locked.dat'\r\n"
    "[md] '%%GAME_PATH%%\\Data\\Extra'\r\n"
    "[copy] 'new\\extra*' '%%GAME_PATH%%\\Data\\Extra'\r\n"
    "[del] '%%GAME_PATH%%\\Game.exe'\r\n"
    "[deldircontents] '%%GAME_PATH%%\\Cache\\*.tmp'\r\n"
    "[writereg] 'Software\\Maker\\Game' 'Version' '1.2'\r\n"
    "[writereg] 'Software\\Maker\\Game' 'Patched From' '%%VERSION%% (edition "
    "%%SKU%%)'\r\n"
    "[patchweb] '%%GAME_PATH%%'\r\n"
    "[exec] 'recorder.exe -apply \"%%GAME_PATH%%\"'\r\n";

// The registry reads fill the variables, the version and language tests pass, and "y" lets the run
// go beyond [begin]; all the changes come after that point.
TEST_F(UpdaterTest, AnsweredYesTheUpdateRunsToItsEnd) {
  const Sandbox::Result result = RunScript(kUpdateScript, "y\n");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // The whole list is compared, so a warning from any command in between would fail here even
  // though the run went on.
  EXPECT_EQ(Shown(result.errors),
            (std::vector<std::string>{kQuestion, kCompleted}));
  EXPECT_EQ(GameFile("Data/a.dat"), "new a");
  EXPECT_EQ(GameFile("Data/locked.dat"), "new locked");
  // The pattern "new\extra*" puts both files into a folder that the [md] just before it created.
  EXPECT_EQ(GameFile("Data/Extra/extra1.dat"), "extra 1");
  EXPECT_EQ(GameFile("Data/Extra/extra2.dat"), "extra 2");
  EXPECT_FALSE(GameFile("Game.exe"));
  EXPECT_FALSE(GameFile("Cache/1.tmp"));
  EXPECT_FALSE(GameFile("Cache/2.tmp"));
  EXPECT_EQ(GameFile("Cache/keep.cfg"), "keep");
  EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Version"), "1.2");
  // The variable was read before [writereg] set the version to 1.2, and it is not read again: the
  // text still says 1.1.
  EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Patched From"), "1.1 (edition 1)");
  EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Install Dir"), "C:\\Games\\Game");
  const fs::path english = game_ / "UserData" / "Web Templates" / "English";
  EXPECT_EQ(Sandbox::Read(english / "navigation.html"), "navigation.html");
  // The copies are left read-only, so a later patch has to be able to replace such files.
  EXPECT_TRUE(Sandbox::IsReadOnly(english / "navigation.html"));
  EXPECT_EQ(Sandbox::Read(english / "NeighborhoodGFX" / "iagree.gif"),
            "iagree.gif");
  EXPECT_EQ(Sandbox::Read(english / "0_Vale_Lane" / "scrapbookX.html"),
            "scrapbookX.html");
  EXPECT_EQ(
      GameFile("UserData/Web Templates/Localization_Templates/ThaiHTML.txt"),
      "thai");
  // The program got its arguments split as a Windows program would, and
  // its exit code 3 did not matter.
  EXPECT_EQ(Sandbox::Read(sandbox_.package() / "arguments.txt"),
            "-apply\nC:\\Games\\Game\n");
}

// A program of the game that runs while the update does: the file of a
// running program cannot be replaced or deleted.
class RunningProgram {
 public:
  explicit RunningProgram(const fs::path& file) {
    fs::copy_file("/bin/sleep", file, fs::copy_options::overwrite_existing);
    const std::string path = file.string();
    char* const arguments[] = {const_cast<char*>(path.c_str()),
                               const_cast<char*>("60"), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, arguments,
                    nullptr) != 0)
      pid_ = -1;
  }
  ~RunningProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The script goes on past what it cannot change, and at its end says what
// that was instead of the closing message of a complete update.
TEST_F(UpdaterTest, WhatCouldNotBeChangedIsSaidAtTheEnd) {
  const RunningProgram game(game_ / "Game.exe");
  ASSERT_TRUE(game.running());
  Sandbox::Write(sandbox_.package() / "new" / "Game.exe", "game 1.2");
  fs::permissions(sandbox_.prefix() / "system.reg", fs::perms::owner_read,
                  fs::perm_options::replace);
  const Sandbox::Result result = RunScript(
      "[set] '%%GAME_PATH%%' 'C:\\Games\\Game'\r\n"
      "[setlanguage] 'French'\r\n"
      "[copy] 'new\\Game.exe' '%%GAME_PATH%%\\Game.exe'\r\n"
      "[copy] 'new\\a.dat' '%%GAME_PATH%%\\Data\\a.dat'\r\n"
      "[del] '%%GAME_PATH%%\\Data\\locked.dat'\r\n"
      "[del] '%%GAME_PATH%%\\Data\\gone.dat'\r\n"
      "[writereg] 'Software\\Maker\\Game' 'Version' '1.2'\r\n"
      "[md] '%%GAME_PATH%%\\After'\r\n",
      "");
  EXPECT_EQ(result.exit_code, 3) << result.errors;
  EXPECT_EQ(Shown(result.errors),
            std::vector<std::string>{
                "warning|Erreur de mise \xE0 jour|La mise \xE0 jour n'a pas pu "
                "modifier ces fichiers et valeurs :\n"
                "C:\\Games\\Game\\Game.exe\n"
                "C:\\Games\\Game\\Data\\locked.dat\n"
                "HKEY_LOCAL_MACHINE\\Software\\Maker\\Game\\Version\n"
                "Fermez le jeu et relancez la mise \xE0 jour."});
  // A read-only system.reg is said where the stand-in says every refused
  // write.
  EXPECT_NE(result.errors.find(
                "registry: the key HKEY_LOCAL_MACHINE\\Software\\Maker\\Game "
                "not opened for writing: " +
                (sandbox_.prefix() / "system.reg").string() + " is read-only\n"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(GameFile("Data/a.dat"), "new a");
  EXPECT_EQ(GameFile("Data/locked.dat"), "old locked");
  EXPECT_TRUE(fs::is_directory(game_ / "After"));
  EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Version"), "1.1");
}

TEST_F(UpdaterTest, AWineServerOnThePrefixStopsItBeforeTheScript) {
  // Taken before the run, so that both the file tree and the registry file can be compared with
  // their state at the start.
  const std::vector<std::string> files = Sandbox::Listing(sandbox_.drive_c());
  const auto registry = Sandbox::Read(sandbox_.prefix() / "system.reg");
  platform::FakeWineServer server(sandbox_.prefix().string());
  const Sandbox::Result result = RunScript(kUpdateScript, "y\n");
  EXPECT_EQ(result.exit_code, 2);
  // The complete error output is compared, which also shows that neither the question nor any
  // other box appeared.
  EXPECT_EQ(result.errors,
            "updater: A Wine server is running on the prefix " +
                sandbox_.prefix().string() +
                ": it would write its own copy of the registry over the "
                "values written now. Stop it with\n  WINEPREFIX='" +
                sandbox_.prefix().string() +
                "' wineserver -k\nand start again.\n");
  EXPECT_EQ(Sandbox::Listing(sandbox_.drive_c()), files);
  EXPECT_EQ(Sandbox::Read(sandbox_.prefix() / "system.reg"), registry);
  server.Stop();
  // The same script and answer now succeed, so the server was the only thing in the way.
  EXPECT_EQ(RunScript(kUpdateScript, "y\n").exit_code, 0);
}

TEST_F(UpdaterTest, AnsweredNoOrNotAtAllNothingChanges) {
  const std::vector<std::string> files = Sandbox::Listing(sandbox_.drive_c());
  const auto registry = Sandbox::Read(sandbox_.prefix() / "system.reg");
  // Only a yes counts as consent: a word that is neither answer and an input that ends at once are
  // refused like "n". The runs share one sandbox, so a change made by one would also fail the
  // checks of those after it.
  for (const char* input : {"n\n", "no\n", "maybe\n", ""}) {
    const Sandbox::Result result = RunScript(kUpdateScript, input);
    EXPECT_EQ(result.exit_code, 2) << input;
    // The question alone: a refusal ends the run without a second box, and the exit code tells the
    // caller.
    EXPECT_EQ(Shown(result.errors), std::vector<std::string>{kQuestion});
    EXPECT_EQ(Sandbox::Listing(sandbox_.drive_c()), files);
    EXPECT_EQ(GameFile("Data/a.dat"), "old a");
    EXPECT_EQ(Sandbox::Read(sandbox_.prefix() / "system.reg"), registry);
  }
}

TEST_F(UpdaterTest, AnInstallationThatDoesNotFitIsRefused) {
  // "1.0.5" is refused because versions are compared as whole texts, and it equals neither "1.0"
  // nor "1.1". In the second case the missing version is read as "1.0" and passes, so the language
  // test is the one that stops. In the third, [readreg] finds no install folder and stops at the
  // first command.
  const struct {
    std::vector<Sandbox::RegistryValue> registry;
    const char* box;
  } cases[] = {
      {{{kGameKey, "Install Dir", "C:\\Games\\Game", false},
        {kGameKey, "Version", "1.0.5", false},
        {kGameKey, "Language", "USEnglish", false}},
       kWrongVersion},
      {{{kGameKey, "Install Dir", "C:\\Games\\Game", false},
        {kGameKey, "Language", "Polish", false}},  // no version: "1.0" fits
       kWrongLanguage},
      {{{kGameKey, "Version", "1.1", false}}, kNotFound},  // no install folder
  };
  for (const auto& c : cases) {
    sandbox_.SetRegistry(c.registry);
    const Sandbox::Result result = RunScript(kUpdateScript, "y\n");
    EXPECT_EQ(result.exit_code, 2);
    // One box and no question: these stops come before [begin], so the "y" on standard input is
    // never used.
    EXPECT_EQ(Shown(result.errors), std::vector<std::string>{c.box});
    EXPECT_EQ(GameFile("Data/a.dat"), "old a");
  }
}

TEST_F(UpdaterTest, AStopKeepsWhatWasDoneBeforeIt) {
  // The first copy succeeds, the second stops on its missing source, and the [del] after it never
  // runs. Nothing is rolled back, so a.dat stays new.
  const Sandbox::Result result = RunScript(
      "[set] '%%GAME_PATH%%' 'C:\\Games\\Game'\r\n"
      "[copy] 'new\\a.dat' '%%GAME_PATH%%\\Data\\a.dat'\r\n"
      "[copy] 'new\\missing.dat' '%%GAME_PATH%%\\Data\\b.dat'\r\n"
      "[del] '%%GAME_PATH%%\\Game.exe'\r\n",
      "");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Shown(result.errors),
            std::vector<std::string>{
                "warning|Update Error|new\\missing.dat was not found."});
  EXPECT_EQ(GameFile("Data/a.dat"), "new a");
  EXPECT_EQ(GameFile("Game.exe"), "game 1.1");
}

TEST_F(UpdaterTest, WriteTestStopsOnAReadOnlyFile) {
  // The same read-only file that [copy] replaces in the full update stops [writetest], and the
  // [del] behind it shows that the run ended there.
  const Sandbox::Result result = RunScript(
      "[set] '%%GAME_PATH%%' 'C:\\Games\\Game'\r\n"
      "[writetest] '%%GAME_PATH%%\\Data\\locked.dat'\r\n"
      "[del] '%%GAME_PATH%%\\Game.exe'\r\n",
      "");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Shown(result.errors), std::vector<std::string>{kCannotWrite});
  EXPECT_EQ(GameFile("Game.exe"), "game 1.1");
}

TEST_F(UpdaterTest, TheScriptPathIsTheWholeCommandText) {
  Sandbox::Write(sandbox_.package() / "my script.txt",
                 "[md] 'C:\\Games\\Game\\FromMyScript'");
  // The two arguments are joined with a blank to the single path "my script.txt". The default
  // script makes a different folder, so the folder that exists tells which of the two ran.
  Sandbox::Result result = RunScript("[md] 'C:\\Games\\Game\\FromScriptTxt'",
                                     "", {"my", "script.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(fs::is_directory(game_ / "FromMyScript"));
  EXPECT_FALSE(fs::exists(game_ / "FromScriptTxt"));

  // The path appears in the box as it was given, without a folder in front.
  result = sandbox_.Run(UPDATER_PROGRAM, {"missing.txt"}, "");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Shown(result.errors),
            std::vector<std::string>{
                "warning|Update Error|missing.txt was not found."});

  // The earlier RunScript call left this file behind; without it, a start with no arguments has no
  // default script to read.
  fs::remove(sandbox_.package() / "script.txt");
  result = sandbox_.Run(UPDATER_PROGRAM, {}, "");
  EXPECT_EQ(result.exit_code, 2);
}

TEST_F(UpdaterTest, AskedForHelpItPrintsItsUsageUnlessAFileHasThatName) {
  for (const char* word : {"--help", "-h", "/?"}) {
    const Sandbox::Result result = RunScript("[md] 'C:\\Games\\Game\\Ran'", "", {word});
    EXPECT_EQ(result.exit_code, 0) << word;
    EXPECT_EQ(result.output.rfind("Usage: updater [SCRIPT]\n", 0), 0u)
        << word << ": " << result.output;
    EXPECT_NE(result.output.find("\nExit codes: 0 the update is complete;"),
              std::string::npos);
    EXPECT_EQ(result.errors, "") << word;
  }
  EXPECT_FALSE(fs::exists(game_ / "Ran"));
  // A script of that name is run.
  Sandbox::Write(sandbox_.package() / "-h", "[md] 'C:\\Games\\Game\\Ran'");
  const Sandbox::Result result = RunScript("", "", {"-h"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(fs::is_directory(game_ / "Ran"));
}

TEST_F(UpdaterTest, AScriptWithoutCommandsEndsWithTheClosingBox) {
  // The words before the first "[" are skipped and the empty name ends the script as complete, so
  // the closing box appears although no command ran.
  const Sandbox::Result result =
      RunScript("nothing to do\r\n[]\r\n[md] 'C:\\X'", "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Shown(result.errors), std::vector<std::string>{kCompleted});
  EXPECT_FALSE(fs::exists(sandbox_.drive_c() / "X"));
}

TEST_F(UpdaterTest, TrickySyntax) {
  const Sandbox::Result result = RunScript(
      "; Names in any case; blanks make no name.\r\n"
      "[SET] '%%GAME_PATH%%' 'C:\\Games\\Game'\r\n"
      "[ md] '%%GAME_PATH%%\\Blank1'\r\n"
      "[MD ] '%%GAME_PATH%%\\Blank2'\r\n"
      "[Md]\r\n"
      "    '%%GAME_PATH%%\\NextLine'      arguments may follow on later "
      "lines\r\n"
      "; the remark's apostrophe opens the first argument:\r\n"
      "[md] don't '%%GAME_PATH%%\\Shifted'\r\n"
      "[md] '%%GAME_PATH%%\\Kept' -- an apostrophe after it's harmless\r\n"
      "; too few arguments take the next command's:\r\n"
      "[copy] 'new\\a.dat'\r\n"
      "[del] '%%GAME_PATH%%\\Data\\copied.dat'\r\n"
      "; a line list on the next line is empty, so this goes on:\r\n"
      "[genericversionquitifequal]\r\n"
      "'x' 'x'\r\n"
      "[rem] 'not a command'\r\n"
      "[]\r\n"
      "[md] '%%GAME_PATH%%\\AfterTheEnd'\r\n",
      "");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // Names that match no command are passed over silently, so the closing box is the only one.
  EXPECT_EQ(Shown(result.errors), std::vector<std::string>{kCompleted});
  EXPECT_FALSE(fs::exists(game_ / "Blank1"));
  EXPECT_FALSE(fs::exists(game_ / "Blank2"));
  EXPECT_TRUE(fs::is_directory(game_ / "NextLine"));
  // The apostrophe in "don't" opened the argument, so [md] got "t " and the path behind it was
  // left as a remark.
  EXPECT_FALSE(fs::exists(game_ / "Shifted"));
  // Here the argument was already cut, and the later apostrophe lies in text that is skipped on
  // the way to the next "[".
  EXPECT_TRUE(fs::is_directory(game_ / "Kept"));
  // [copy] took its target from the [del] line, so the path that looks deleted is the one that was
  // created.
  EXPECT_EQ(GameFile("Data/copied.dat"), "new a");
  EXPECT_FALSE(fs::exists(game_ / "AfterTheEnd"));
}

TEST_F(UpdaterTest, TokensInArgumentsAndMessages) {
  // Messages 1 to 10, two of them naming variables.
  std::vector<std::string> messages;
  for (int n = 1; n <= 10; ++n) messages.push_back("m" + std::to_string(n));
  // Index 0 is message 1, the caption of the closing box, and index 7 is message 8, its text.
  messages[0] = "Update of %%GAME%%";
  messages[7] = "%%GAME_PATH%% is up to date.";
  iff_testing::IffImage image;
  image.Add("STR#", 0, iff_testing::StrList(messages));
  image.AddMap();
  // Replaces the sample message file; without this one the checks below would have nothing to say,
  // hence the assertion.
  ASSERT_TRUE(image.WriteFile((sandbox_.package() / "Strings.iff").string()));

  const Sandbox::Result result = RunScript(
      "[set] '%%GAME_PATH%%' 'C:\\Games\\Game'\r\n"
      "[set] '%%SUB%%' 'Sub'\r\n"
      "[set] '%%FOLDER%%' '%%GAME_PATH%%\\%%SUB%%'\r\n"
      "[md] '%%FOLDER%%'\r\n"
      "[md] '%%FOLDER%%\\%%NOWHERE%%'\r\n"
      "[set] '%%TEXT%%' 'STRING_8'\r\n"
      "[writereg] 'Software\\Maker\\Game' 'Text' '%%TEXT%%'\r\n"
      "[set] '%%GAME%%' 'Brightvale'\r\n",
      "");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_TRUE(fs::is_directory(game_ / "Sub"));
  // An unknown token shows a box and keeps this folder from being made, but it does not stop the
  // run: the commands after it still take effect.
  EXPECT_FALSE(fs::exists(game_ / "Sub" / "%%NOWHERE%%"));
  // The value "STRING_8" stands for message 8, and the token inside that message is filled in as
  // well before the text is written.
  EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Text"),
            "C:\\Games\\Game is up to date.");
  // The closing texts are fetched at the end, with the values of then.
  EXPECT_EQ(Shown(result.errors),
            (std::vector<std::string>{
                "warning|Script Error!|Token NOWHERE not found!",
                "none|Update of Brightvale|C:\\Games\\Game is up to date."}));
}

TEST_F(UpdaterTest, TheClosingBoxComesInTheLanguageSetLast) {
  const Sandbox::Result result =
      RunScript("[setlanguage] 'German'\r\n[setlanguage] 'French'\r\n", "");
  EXPECT_EQ(result.exit_code, 0);
  // The accented letters are single bytes, not UTF-8. The literal is split after \xE9 because the
  // "e" that follows is a hexadecimal digit and would become part of the escape.
  EXPECT_EQ(Shown(result.errors),
            std::vector<std::string>{
                "none|Mise \xE0 jour du jeu|La mise \xE0 jour est termin\xE9"
                "e."});
}

TEST_F(UpdaterTest, WebTemplatesFollowTheLanguage) {
  // |neighbourhood| is the number in front of "_Vale_Lane" in the installed folder; |navigation|
  // tells whether the navigation page and vert_line.gif are expected.
  const struct {
    const char* language;
    const char* folder;
    int neighbourhood;
    bool navigation;
  } cases[] = {{"french", "French", 3, true}, {"POLISH", "Polish", 0, false}};
  for (const auto& c : cases) {
    // The language names are in other letter cases than the folders, and the path ends in a
    // backslash where kUpdateScript gives none; both forms have to work.
    const Sandbox::Result result =
        RunScript(std::string("[setlanguage] '") + c.language +
                      "'\r\n[patchweb] 'C:\\Games\\Game\\'\r\n",
                  "");
    EXPECT_EQ(result.exit_code, 0);
    const fs::path folder = game_ / "UserData" / "Web Templates" / c.folder;
    // Polish gets this folder too, even though vert_line.gif must be absent from it.
    EXPECT_TRUE(fs::is_directory(folder / "NeighborhoodGFX"));
    EXPECT_EQ(fs::exists(folder / "navigation.html"), c.navigation) << c.folder;
    EXPECT_EQ(fs::exists(folder / "NeighborhoodGFX" / "vert_line.gif"),
              c.navigation);
    // The package holds these files under "0_Vale_Lane" only; for French they have to arrive in
    // "3_Vale_Lane".
    const fs::path scrapbook =
        folder / (std::to_string(c.neighbourhood) + "_Vale_Lane") /
        "scrapbookX.html";
    EXPECT_EQ(Sandbox::Read(scrapbook), "scrapbookX.html") << c.folder;
    EXPECT_TRUE(Sandbox::IsReadOnly(scrapbook));
  }
  // Neither run had English set, so that folder must not have received the page.
  EXPECT_FALSE(fs::exists(game_ / "UserData" / "Web Templates" / "English" /
                          "navigation.html"));
}

TEST_F(UpdaterTest, PatchLevelAndEditionCommands) {
  const char script[] =
      "[testreg] '%%LEVEL%%' 'Software\\Maker\\Game' 'Level'\r\n"
      "[testreg] '%%SKU%%' 'Software\\Maker\\Game' 'SKU'\r\n"
      "[testreg] '%%LANGUAGE%%' 'Software\\Maker\\Game' 'Language'\r\n"
      "[verifypatchneeded] '%%LEVEL%%' '4'\r\n"
      "[genericversionquitifequal] '%%LEVEL%%' '5' '6'\r\n"
      "[patchsku3english] '%%SKU%%' '%%LANGUAGE%%' 'Software\\Maker\\Game' "
      "'Language'\r\n";
  // The level is tested as bits against 4. 7 is 4+2+1 and passes; 8 has a higher bit and counts as
  // the wrong version; 3 is 2+1 and lacks the 4, so the value needed is not found. 6 is 4+2 and
  // passes that test, but the next command excludes it by name.
  const struct {
    uint32_t level;
    int exit_code;
    const char* box;
    const char* language;  // the value afterwards
  } cases[] = {
      {7, 0, kCompleted, "UKEnglish"},  // holds bit 4 and no higher one
      {8, 2, kWrongVersion, "USEnglish"},
      {3, 2, kNotFound, "USEnglish"},
      {6, 2, kWrongVersion, "USEnglish"},  // one of the excluded levels
  };
  for (const auto& c : cases) {
    // Set anew for each case, because the first one turns the language into UKEnglish.
    sandbox_.SetRegistry({{kGameKey, "Level", std::to_string(c.level), true},
                          {kGameKey, "SKU", "3", true},
                          {kGameKey, "Language", "USEnglish", false}});
    const Sandbox::Result result = RunScript(script, "");
    EXPECT_EQ(result.exit_code, c.exit_code) << c.level;
    EXPECT_EQ(Shown(result.errors), std::vector<std::string>{c.box});
    // The language is changed by the last command, so a stop at either level test must leave it as
    // it was.
    EXPECT_EQ(sandbox_.RegistryText(kGameKey, "Language"), c.language);
  }
}

// Adds a second game folder and points the registry at it. The base constructor runs first, so the
// package and its recorder are ready, and its registry values are replaced here.
class ChineseEditionTest : public UpdaterTest {
 protected:
  ChineseEditionTest() {
    chinese_ = sandbox_.drive_c() / "Games" / "Qorvanel";
    Sandbox::Write(chinese_ / "Game.exe", "game");
    // The install folder ends in a backslash, so the scripts build paths with two in a row.
    sandbox_.SetRegistry(
        {{kGameKey, "Install Dir", "C:\\Games\\Qorvanel\\", false},
         {kGameKey, "Language", "TraditionalChinese", false},
         {kGameKey, "SKU", "6", true}});
  }
  fs::path chinese_;
};

// %%STOP%% is no script variable: each test replaces it before the run with the file that
// [writetest] probes. A file that exists lets the script reach [patchsku6chineseafter], a missing
// one stops it between the two commands. The recorder notes what GAME_PATH holds while the folder
// may be renamed.
constexpr char kChineseScript[] =
    "[readreg] '%%GAME_PATH%%' 'Software\\Maker\\Game' 'Install Dir'\r\n"
    "[testreg] '%%LANGUAGE%%' 'Software\\Maker\\Game' 'Language'\r\n"
    "[testreg] '%%SKU%%' 'Software\\Maker\\Game' 'SKU'\r\n"
    "[setlanguage] '%%LANGUAGE%%'\r\n"
    "[patchsku6chinesebefore]\r\n"
    "[exec] 'recorder.exe %%GAME_PATH%%'\r\n"
    "[copy] 'new\\a.dat' '%%GAME_PATH%%\\a.dat'\r\n"
    "[writetest] '%%GAME_PATH%%\\%%STOP%%'\r\n"
    "[patchsku6chineseafter]\r\n"
    "[md] '%%GAME_PATH%%\\After'\r\n";

TEST_F(ChineseEditionTest, TheFolderIsPatchedUnderATemporaryName) {
  Sandbox::Write(sandbox_.package() / "new" / "ok.dat", "ok");
  // 8 is the length of "%%STOP%%"; the position comes from a second copy of the same text.
  const std::string script =
      std::string(kChineseScript)
          .replace(std::string(kChineseScript).find("%%STOP%%"), 8, "Game.exe");
  const Sandbox::Result result = RunScript(script, "");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // The recorder ran between the two commands and saw the temporary path, so GAME_PATH follows the
  // folder when it is moved.
  EXPECT_EQ(Sandbox::Read(sandbox_.package() / "arguments.txt"),
            "C:\\Games\\BrightvalePatchingTemp\n");
  // Copied while the folder had its temporary name, and found here because the folder was moved
  // back with its contents.
  EXPECT_EQ(Sandbox::Read(chinese_ / "a.dat"), "new a");
  // Made after the move back, through GAME_PATH, which therefore names the old folder again.
  EXPECT_TRUE(fs::is_directory(chinese_ / "After"));
  EXPECT_FALSE(
      fs::exists(sandbox_.drive_c() / "Games" / "BrightvalePatchingTemp"));
}

// A stop between the two gives the folder its own name back, with what the
// commands before the stop did in it.
TEST_F(ChineseEditionTest, AStopBetweenPutsTheFolderBack) {
  const Sandbox::Result result = RunScript(
      std::string(kChineseScript)
          .replace(std::string(kChineseScript).find("%%STOP%%"), 8, "missing"),
      "");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Sandbox::Read(chinese_ / "a.dat"), "new a");
  EXPECT_FALSE(fs::exists(chinese_ / "After"));
  EXPECT_FALSE(
      fs::exists(sandbox_.drive_c() / "Games" / "BrightvalePatchingTemp"));
}

TEST_F(ChineseEditionTest, OtherEditionsKeepTheirFolder) {
  // Edition 6 alone is not enough: with another language the folder keeps its name.
  sandbox_.SetRegistry(
      {{kGameKey, "Install Dir", "C:\\Games\\Qorvanel\\", false},
       {kGameKey, "Language", "SimplifiedChinese", false},
       {kGameKey, "SKU", "6", true}});
  const std::string script =
      std::string(kChineseScript)
          .replace(std::string(kChineseScript).find("%%STOP%%"), 8, "Game.exe");
  const Sandbox::Result result = RunScript(script, "");
  EXPECT_EQ(result.exit_code, 0);
  // GAME_PATH is untouched down to its final backslash, unlike the temporary path in the first
  // test.
  EXPECT_EQ(Sandbox::Read(sandbox_.package() / "arguments.txt"),
            "C:\\Games\\Qorvanel\\\n");
  // The target was written with a doubled backslash, "Qorvanel\\a.dat", and still reaches the
  // folder.
  EXPECT_EQ(Sandbox::Read(chinese_ / "a.dat"), "new a");
}

}  // namespace
}  // namespace updater
