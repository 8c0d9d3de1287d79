// End-to-end tests of patchcon's dialogue: the real patchcon program, bound
// to the test engine (test_engine/), run in a throw-away folder. The engine
// plays a script of messages and writes down every answer; the tests check
// those answers, the texts on standard output and error and the console
// screen, and the exit code.
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/console_child.h"
#include "platform/file_system.h"
#include "platform/win32_values.h"

namespace {

namespace fs = std::filesystem;
using platform::ConsoleChild;

// The limit for each single wait, and also the number of one-second tries when a child is being
// interrupted.
constexpr int kTimeoutSeconds = 60;

// These texts are written out here and not taken from the program, so a changed wording there
// makes the comparisons fail.
const char kTerminated[] = "\nPATCH Terminated by User\n";
const char kMissingPatchFilePrompt[] =
    "Could not find Patch File\n"
    "Enter a New Name & Directory for the Patch File or\n"
    "Press Enter to Quit ===> ";
const char kPasswordPrompt[] = "Enter Password: ";
const char kRebootNotice[] =
    "\nPatching complete.  It is necessary however for your computer to be\n"
    "  rebooted before all changes will take effect.\n";

// Texts as the tests compare them: line ends as line feeds, whether the C
// runtime or the terminal wrote carriage returns before them.
std::string Lines(std::string text) {
  // Only a carriage return directly before a line feed goes: "a\r\nb\rc" becomes "a\nb\rc", and
  // one at the very end of the text stays.
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      lines += text[i];
  return lines;
}

// A file that does not exist yet reads as the empty string, which lets WaitForFile poll before the
// child has created it.
std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before a child is started. Binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

// What one run leaves behind. The output, error and screen texts have passed through Lines; the
// answers are kept byte for byte.
struct Outcome {
  uint32_t exit_code = 0;
  std::string output;   // standard output
  std::string error;    // standard error
  std::string answers;  // what the engine was answered
  std::string screen;   // the console's screen
};

// Play writes the script and the input, Start launches the program, and Finish waits for its end
// and gathers the files and the screen. Run chains these steps; a test that must act while the
// program runs calls them one by one. The file names are the same for each run in a test, so one
// outcome has to be collected before the next run begins.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // The name becomes part of a folder name, so everything but letters and digits is replaced.
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    // The clock value keeps repeated runs of the same test in separate folders.
    sandbox_ = fs::temp_directory_path() /
               ("patchcon-" + name + "-" +
                std::to_string(std::chrono::steady_clock::now()
                                   .time_since_epoch()
                                   .count()));
    fs::create_directories(sandbox_);
    // The child runs in the sandbox, so a relative path to the program could be looked up from the
    // wrong folder.
    program_ = fs::absolute(PATCHCON_UNDER_TEST).string();
  }

  void TearDown() override {
    std::error_code ignored;
    // With the error code given, a folder that cannot be removed throws nothing and does not fail
    // the test.
    fs::remove_all(sandbox_, ignored);
  }

  std::string Path(const std::string& name) const {
    return (sandbox_ / name).string();
  }

  // Options that play |script|, with standard input from a file holding
  // |input| and both outputs to files.
  ConsoleChild::Options Play(const std::string& script,
                             const std::string& input) const {
    // Both files are written right here, not when the child starts, so a second call replaces what
    // an earlier one prepared.
    WriteWhole(Path("script.txt"), script);
    WriteWhole(Path("input.bin"), input);
    ConsoleChild::Options options;
    options.input_file = Path("input.bin");
    options.output_file = Path("output.txt");
    options.error_file = Path("error.txt");
    options.folder = sandbox_.string();
    // The test engine finds its script, and the place for its answers, through these two
    // variables.
    options.environment = {{"TEST_ENGINE_SCRIPT", Path("script.txt")},
                           {"TEST_ENGINE_ANSWERS", Path("answers.txt")}};
    return options;
  }

  bool Start(ConsoleChild& child, const ConsoleChild::Options& options) {
    if (child.Start(program_, options)) return true;
    // This records a failure without leaving the test, so the caller must look at the result
    // before it uses the child.
    ADD_FAILURE() << child.error();
    return false;
  }

  Outcome Finish(ConsoleChild& child) const {
    Outcome outcome;
    // The files are read only after this wait, when the program has written all it will. After a
    // timeout the test goes on, so the partial texts still appear in the failure report.
    EXPECT_TRUE(child.Wait(kTimeoutSeconds, &outcome.exit_code))
        << "patchcon did not end";
    outcome.output = Lines(ReadWhole(Path("output.txt")));
    outcome.error = Lines(ReadWhole(Path("error.txt")));
    outcome.answers = ReadWhole(Path("answers.txt"));
    outcome.screen = Lines(child.screen());
    return outcome;
  }

  Outcome Run(const ConsoleChild::Options& options) {
    ConsoleChild child;
    // The default outcome has exit code 0 and empty texts; the failure itself is already recorded
    // by Start.
    if (!Start(child, options)) return Outcome();
    return Finish(child);
  }

  Outcome Run(const std::string& script, const std::string& input) {
    return Run(Play(script, input));
  }

  // Waits until the file |name| holds |text|.
  bool WaitForFile(const std::string& name, const std::string& text) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    // The file is read anew each time, since the text may arrive in pieces. Its bytes do not pass
    // through Lines, so a text with a line feed in it might not match where line ends are written
    // as two characters.
    while (ReadWhole(Path(name)).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Sends |event| until patchcon ends: an event that comes before the
  // prompt's read has begun waiting is seen only once the read returns.
  Outcome Interrupt(ConsoleChild& child, uint32_t event) {
    uint32_t ignored = 0;
    // Each turn first gives the program a second to end and sends another event only if it is
    // still running. Finish then waits once more on the ended child to obtain its exit code.
    for (int tries = 0; tries < kTimeoutSeconds && !child.Wait(1, &ignored);
         ++tries) {
      EXPECT_TRUE(child.SendControlEvent(event));
    }
    return Finish(child);
  }

  fs::path sandbox_;
  std::string program_;
};

// The parent may not see the number as it was returned: a POSIX system keeps the low 8 bits, which
// turns -3 into 253. Expected codes therefore go through SeenExitCode.
const uint32_t kAborted = ConsoleChild::SeenExitCode(-3);

TEST_F(DialogueTest, TheEngineGetsTheCommandTailAndGivesTheExitCode) {
  // The tail keeps its leading space. The engine writes a backslash as two, so the single one in
  // the argument C:\Game is doubled in the expected answer.
  const struct {
    std::vector<std::string> arguments;
    const char* tail;
    int32_t result;
  } cases[] = {
      {{}, "", 0},
      {{"x"}, " x", 7},
      {{"-d", "C:\\Game"}, " -d C:\\\\Game", -5},
  };
  for (const auto& c : cases) {
    // The script's return line sets the engine's result, which must come out as the exit code, a
    // negative one included.
    ConsoleChild::Options options =
        Play("return " + std::to_string(c.result) + "\n", "");
    options.arguments = c.arguments;
    const Outcome outcome = Run(options);
    EXPECT_EQ(ConsoleChild::SeenExitCode(c.result), outcome.exit_code);
    EXPECT_EQ("tail \"" + std::string(c.tail) + "\"\nversion 1\n",
              outcome.answers);
  }
}

// The engine tells why a file failed, and that Windows must restart, by its
// result; patchcon hands it on as it is, whatever the engine's texts say.
TEST_F(DialogueTest, TheExitCodeIsTheEngineResultWhateverItsTextsSay) {
  const struct {
    const char* script;
    int32_t exit_code;
  } cases[] = {
      {"4 text Error: C:\\G\\a.dat is in use; close the program that uses "
       "it and try again.\\n\nreturn 7\n", 7},
      {"4 text Error: the new version of C:\\G\\a.dat cannot be written: "
       "the disk is full (error 112).\\n\nreturn 7\n", 7},
      {"26 none\nreturn 0\n", 0},
      {"4 text Error: C:\\G\\a.dat is read-only; clear its read-only "
       "attribute and try again.\\n\nreturn 72\n", 72},
      {"return 71\n", 71},
      {"return 73\n", 73},
      {"26 none\nreturn 3010\n", 3010},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.script, "");
    EXPECT_EQ(ConsoleChild::SeenExitCode(c.exit_code), outcome.exit_code)
        << c.script;
  }
}

TEST_F(DialogueTest, AskedForHelpItShowsItsUsageWithoutTheEngine) {
  for (const char* word : {"--help", "-h", "/?"}) {
    ConsoleChild::Options options = Play("return 7\n", "");
    options.arguments = {"update.pat", word};
    const Outcome outcome = Run(options);
    EXPECT_EQ(0u, outcome.exit_code) << word;
    EXPECT_EQ(0u, outcome.output.rfind(
                      "Usage: patchcon [PATCH [FOLDER]] [-yes] [-check]\n", 0))
        << word << ": " << outcome.output;
    for (const char* part : {"-> NULL (SRB)", "\nExit codes: 0 done", "71 a file is in use",
                             "\n3010: done, but files in use"}) {
      EXPECT_NE(outcome.output.find(part), std::string::npos) << word << ": " << part;
    }
    EXPECT_EQ("", outcome.answers) << word;
  }
}

TEST_F(DialogueTest, TextsGoToStandardOutputAsTheyStand) {
  // A doubled backslash and n in this source is the script's own escape for a line feed; the real
  // line feed after it ends the script line. Both "(null)" and "none" hand over a null pointer.
  const Outcome outcome = Run(
      "1 text one %s %n 100%\\n\n"
      "2 text two\\n\n"
      "3 text (null)\n"
      "4 none\n"
      "9 text nine\\n\n"
      "10 text ten\\n\n"
      "11 text eleven\\n\n"
      "12 text x\n"
      "12 text\n"
      "12 none\n"
      "27 fileline a|b|R\n"
      "27 fileline a|(null)|\n"
      "27 fileline (null)|dir\\\\b.dat|SRB\n"
      "27 none\n"
      "26 none\n",
      "");
  EXPECT_EQ(0u, outcome.exit_code);
  // The percent signs come through untouched, and the null texts of 3 and 4 leave no trace. The
  // text "x" has no line feed, so the first file line follows it directly.
  EXPECT_EQ(
      "one %s %n 100%\ntwo\nnine\nten\neleven\nx"
      "a -> b (sRb)\na -> NULL (srb)\n<no name> -> dir\\b.dat (SRB)\n",
      outcome.output);
  EXPECT_EQ(kRebootNotice, outcome.error);
  // Message 12 is answered "ANSI" for an empty and for a null text alike, but with the empty
  // string once it carries "x".
  EXPECT_EQ(
      "tail \"\"\nversion 1\n"
      "1 -> \"\"\n2 -> \"\"\n3 -> \"\"\n4 -> \"\"\n"
      "9 -> \"\"\n10 -> \"\"\n11 -> \"\"\n"
      "12 -> \"\"\n12 -> \"ANSI\"\n12 -> \"ANSI\"\n"
      "27 -> \"\"\n27 -> \"\"\n27 -> \"\"\n27 -> \"\"\n26 -> \"\"\n",
      outcome.answers);
}

TEST_F(DialogueTest, PassingLinesStayOutOfARedirectedOutput) {
  const Outcome outcome = Run(
      "2 text Building a\\n\n2 text   40%\\r\n2 text  100%\\r\n"
      "27 fileline a|b|R\n2 text 50%\\rof a\\n\n",
      "");
  EXPECT_EQ(0u, outcome.exit_code);
  EXPECT_EQ("Building a\na -> b (sRb)\n50%\rof a\n", outcome.output)
      << "a text with a line feed is no passing line";
}

TEST_F(DialogueTest, PromptsAreAnsweredFromStandardInput) {
  // The folder and the file must exist before the run, because the answer to 13 depends on what
  // the typed name refers to.
  fs::create_directories(sandbox_ / "Patches");
  WriteWhole(Path("file.bin"), "patch");
  // The four 13s cover a folder, a folder typed with its separator, a file and a name that does
  // not exist. The first two must give the same entry with a single backslash; the last two come
  // back as typed.
  const Outcome outcome = Run(
      "13 none\n13 none\n13 none\n13 none\n"
      "15 none\n"
      "19 location game.exe|C:\\\\Game\n"
      "20 text Data\n"
      "return 3\n",
      "Patches\n"
      "Patches\\\n"
      "file.bin\n"
      "missing.bin\n"
      "secret\r\n"  // text mode: the carriage return is dropped
      "Y\n"
      "D:\\Other\rPlace\n");  // a lone carriage return stays
  EXPECT_EQ(3u, outcome.exit_code);
  EXPECT_EQ(
      "tail \"\"\nversion 1\n"
      "13 -> \"Patches\\\\patch\"\n"
      "13 -> \"Patches\\\\patch\"\n"
      "13 -> \"file.bin\"\n"
      "13 -> \"missing.bin\"\n"
      "15 -> \"secret\"\n"
      "19 -> \"Y\"\n"
      "20 -> \"D:\\\\Other\\x0DPlace\"\n",
      outcome.answers);
  // The same text is expected on both streams, but the location and directory questions follow it
  // on standard error alone.
  const std::string prompts =
      std::string(kMissingPatchFilePrompt) + kMissingPatchFilePrompt +
      kMissingPatchFilePrompt + kMissingPatchFilePrompt + kPasswordPrompt;
  EXPECT_EQ(prompts +
                "Location for game.exe is C:\\Game\nConfirm [Y/N]? "
                "Enter directory for Data\n"
                "    (press Enter to use update directory):",
            outcome.error);
  // Standard output is a file: the prompts of 13 and 15 go there too.
  EXPECT_EQ(prompts, outcome.output);
}

TEST_F(DialogueTest, EmptyAnswersAndTheEndOfInput) {
  // Without its first line the script would stop at the null password. The three input lines serve
  // the first three prompts, and the remaining three meet the end of input.
  const Outcome outcome = Run(
      "continue-after-null\n"
      "15 none\n"          // empty line: no password, no abort
      "20 text Data\n"     // empty line: the update directory
      "20 text Data\n"     // "elsewhere"
      "15 none\n"          // end of input
      "20 text (null)\n"   // end of input
      "19 location (null)|(null)\n"  // end of input: not confirmed
      "return 4\n",
      "\n\nelsewhere\n");
  EXPECT_EQ(4u, outcome.exit_code);
  EXPECT_EQ(
      "tail \"\"\nversion 1\n"
      "15 -> NULL\n"
      "20 -> \"\"\n20 -> \"elsewhere\"\n"
      "15 -> NULL\n"
      "20 -> \"\"\n"
      "19 -> \"\"\n",  // never the answer left from the prompt before
      outcome.answers);
  // A null for a missing password must not be mistaken for the user's abort, which would have
  // printed the notice.
  EXPECT_EQ(std::string::npos, outcome.output.find("Terminated"));
}

TEST_F(DialogueTest, PasswordAndDirectoryPromptsWithEmptyInputDoNotAbort) {
  // Here the input is empty from the start, so the very first prompt already meets its end.
  const Outcome outcome = Run(
      "continue-after-null\n15 none\n20 text Data\n19 location a|b\n"
      "return 4\n",
      "");
  EXPECT_EQ(4u, outcome.exit_code);
  EXPECT_EQ(
      "tail \"\"\nversion 1\n15 -> NULL\n20 -> \"\"\n19 -> \"\"\n",
      outcome.answers);
  EXPECT_EQ(std::string::npos, outcome.output.find("Terminated"));
  EXPECT_EQ(std::string::npos, outcome.error.find("Terminated"));
}

TEST_F(DialogueTest, AnEmptyAnswerToTheMissingPatchFileIsTheUsersAbort) {
  // An empty line and the end of input must have the same effect on this prompt.
  for (const char* input : {"\n", ""}) {
    const Outcome outcome = Run(
        "continue-after-null\n1 text before\\n\n13 none\n1 text after\\n\n"
        "return 0\n",
        input);
    // The script returns 0, yet the program ends with -3: an abort outweighs the engine's own
    // result.
    EXPECT_EQ(kAborted, outcome.exit_code) << input;
    EXPECT_EQ(
        "tail \"\"\nversion 1\n1 -> \"\"\n13 -> NULL\n1 -> NULL\n",
        outcome.answers);
    // Each call after the abort still does its work, then the notice.
    EXPECT_EQ(std::string("before\n") + kMissingPatchFilePrompt + kTerminated +
                  "after\n" + kTerminated,
              outcome.output);
    // The notice appears twice because two calls are made once the abort is set: message 13 itself
    // and the text after it.
    EXPECT_EQ(std::string(kMissingPatchFilePrompt) + kTerminated + kTerminated,
              outcome.error);
  }
}

TEST_F(DialogueTest, AnswersThatDoNotFitAreRefused) {
  // With the terminator, 1023 characters fill the answer buffer of 1024 bytes exactly.
  const std::string fits(1023, 'a');
  const Outcome fitting = Run("20 text Data\n", fits + "\n");
  EXPECT_EQ("tail \"\"\nversion 1\n20 -> \"" + fits + "\"\n",
            fitting.answers);
  EXPECT_EQ(0u, fitting.exit_code);

  // One character more is refused as a whole. This script does not continue after a null, so the
  // engine records "stopped" and the return line is not reached.
  const Outcome refused = Run("20 text Data\nreturn 0\n", fits + "a\n");
  EXPECT_EQ(kAborted, refused.exit_code);
  EXPECT_EQ("tail \"\"\nversion 1\n20 -> NULL\nstopped\n", refused.answers);
  // The blank line between the two notices comes from the line feed that ends the first and the
  // one that begins the second.
  EXPECT_NE(std::string::npos,
            refused.error.find("\nThe answer is longer than 1023 characters."
                               "\n\nPATCH Terminated by User\n"));
}

TEST_F(DialogueTest, AFolderAnswerThatLeavesNoRoomForPatchIsRefused) {
  // A folder of 1019 characters: with "\patch" the answer needs 1025.
  std::string folder;
  // Four names of 254 characters and three separators make 1019. Each name stays within the 255
  // that file systems commonly allow for one component.
  for (int level = 0; level < 4; ++level)
    folder += (level > 0 ? "/" : "") + std::string(254, 'a' + level);
  std::error_code error;
  fs::create_directories(sandbox_ / folder, error);
  // Creating the folder can succeed while looking it up by its path fails, so both are checked.
  // The absolute path used here is longer than the relative one that the program will look up.
  if (error || platform::Files().GetFileAttributes((sandbox_ / folder)
                                                       .string()) ==
                   platform::kInvalidFileAttributes) {
    GTEST_SKIP() << "this system finds no folder by so long a path";
  }
  std::string typed = folder;
  for (char& c : typed)
    if (c == '/') c = '\\';
  // The typed line fits the buffer by itself; it is the added "\patch" that makes the answer too
  // long.
  const Outcome outcome = Run("13 none\nreturn 0\n", typed + "\n");
  EXPECT_EQ(kAborted, outcome.exit_code);
  EXPECT_EQ("tail \"\"\nversion 1\n13 -> NULL\nstopped\n", outcome.answers);
  EXPECT_NE(std::string::npos,
            outcome.error.find("The answer is longer than 1023 characters."));
}

TEST_F(DialogueTest, TheEngineReadsStandardInputByOffset) {
  // The length is given because the text contains a NUL, at which a plain string literal would be
  // cut.
  const std::string input("line\r\nmore\n\0\xff", 13);
  // The password line is read first, to show that offsets still count from the start of the input
  // and not from where that read stopped. The read at offset 11 finds two bytes, 0x00 and 0xFF,
  // and fills the other three with zeros.
  const Outcome outcome = Run(
      "15 none\n"  // a line read in text mode first
      "23 size\n24 read 0 6\n24 read 4 2\n24 read 11 5\n24 none\n23 none\n",
      input);
  EXPECT_EQ(
      "tail \"\"\nversion 1\n"
      "15 -> \"line\"\n"
      "23 size=13 -> \"\"\n"
      "24 bytes=\"line\\x0D\\n\" -> \"\"\n"
      "24 bytes=\"\\x0D\\n\" -> \"\"\n"
      "24 bytes=\"\\x00\\xFF\\x00\\x00\\x00\" -> \"\"\n"  // zeros past the end
      "24 -> \"\"\n23 -> \"\"\n",
      outcome.answers);
}

TEST_F(DialogueTest, ANonSeekableInputHasNoSizeAndIsReadInOrder) {
  ConsoleChild::Options options =
      Play("23 size\n24 read 0 3\n24 read 3 4\n", "");
  options.input_file.clear();  // a pipe
  ConsoleChild child;
  ASSERT_TRUE(Start(child, options));
  child.WriteInput("abcdef");
  // The second read asks for four bytes when only "def" is left; while the pipe stayed open it
  // would wait for the fourth.
  child.CloseInput();
  const Outcome outcome = Finish(child);
  EXPECT_EQ(
      "tail \"\"\nversion 1\n23 size=-1 -> \"\"\n"
      "24 bytes=\"abc\" -> \"\"\n24 bytes=\"def\\x00\" -> \"\"\n",
      outcome.answers);
}

TEST_F(DialogueTest, WithoutAConsoleTheKeyPromptDoesNotWait) {
  // No key can be read here, so each prompt must return by itself and still write its closing line
  // feeds.
  const Outcome outcome = Run("17 text Disk 2\n17 text (null)\n", "");
  EXPECT_EQ(0u, outcome.exit_code);
  EXPECT_EQ("tail \"\"\nversion 1\n17 -> \"\"\n17 -> \"\"\n", outcome.answers);
  EXPECT_EQ(
      "\n      <<< Disk 2: - Press Any Key When Ready >>>\n\n"
      "\n      <<< <no name>: - Press Any Key When Ready >>>\n\n",
      outcome.error);
}

// The control events reach patchcon while the password prompt waits for a
// line from a pipe that stays open.
TEST_F(DialogueTest, AControlEventWhileAPromptWaitsEndsWithMinusThree) {
  for (uint32_t event : {platform::kCtrlCEvent, platform::kCtrlBreakEvent,
                         platform::kCtrlCloseEvent,
                         platform::kCtrlShutdownEvent}) {
    ConsoleChild::Options options = Play("15 none\nreturn 0\n", "");
    options.input_file.clear();
    ConsoleChild child;
    ASSERT_TRUE(Start(child, options));
    // Once the prompt is in the file, the program is known to be inside the engine's callback.
    ASSERT_TRUE(WaitForFile("error.txt", kPasswordPrompt));
    // The first event also finds out whether the system can send one at all; if not, the whole
    // test is skipped.
    if (!child.SendControlEvent(event))
      GTEST_SKIP() << "this system cannot send a control event to a child";
    const Outcome outcome = Interrupt(child, event);
    EXPECT_EQ(kAborted, outcome.exit_code) << event;
    // The interrupted prompt itself is answered with null, and the engine stops there instead of
    // reaching its return line.
    EXPECT_EQ("tail \"\"\nversion 1\n15 -> NULL\nstopped\n", outcome.answers)
        << event;
    EXPECT_EQ(std::string(kPasswordPrompt) + kTerminated, outcome.output);
    EXPECT_EQ(std::string(kPasswordPrompt) + kTerminated, outcome.error);
  }
}

// The tests below give patchcon a console of its own.
class ConsoleDialogueTest : public DialogueTest {
 protected:
  // A console that cannot be had is no failure, unlike in Start: the reason is kept for the skip
  // message. The options are taken by value, so the caller's copy is not changed.
  bool StartOnConsole(ConsoleChild& child, ConsoleChild::Options options) {
    options.on_console = true;
    if (child.Start(program_, options)) return true;
    skipped_ = child.error();
    return false;
  }
  std::string skipped_;
};

// This has to be a macro, since GTEST_SKIP returns from the function it stands in; inside a helper
// it would leave only the helper and the test would go on.
#define START_ON_CONSOLE(child, options)              \
  if (!StartOnConsole(child, options)) GTEST_SKIP() << skipped_

TEST_F(ConsoleDialogueTest, RedirectedOutputShowsNoticesAlsoOnTheScreen) {
  const std::string script =
      "1 text N1\\n\n2 text N2\\n\n3 text N3\\n\n4 text N4\\n\n"
      "9 text T9\\n\n10 text T10\\n\n11 text T11\\n\n12 text T12\\n\n"
      "27 fileline a|b|\n"
      "15 none\n19 location a|b\n20 text D\n26 none\n13 none\n";
  ConsoleChild child;
  // The three input lines serve messages 15, 19 and 20; the 13 at the end finds no more input,
  // which is the abort expected below.
  START_ON_CONSOLE(child, Play(script, "pw\nY\nD\n"));
  const Outcome outcome = Finish(child);
  EXPECT_EQ(kAborted, outcome.exit_code);
  // Only messages 1 to 4 are copied to the screen. The texts 9 to 12 and the file line stay in the
  // output file.
  EXPECT_EQ("N1\nN2\nN3\nN4\n", outcome.screen);
  EXPECT_EQ(std::string("N1\nN2\nN3\nN4\nT9\nT10\nT11\nT12\na -> b (srb)\n") +
                kPasswordPrompt + kMissingPatchFilePrompt + kTerminated,
            outcome.output);
  EXPECT_EQ(std::string(kPasswordPrompt) +
                "Location for a is b\nConfirm [Y/N]? "
                "Enter directory for D\n"
                "    (press Enter to use update directory):" +
                kRebootNotice + kMissingPatchFilePrompt + kTerminated,
            outcome.error);
}

TEST_F(ConsoleDialogueTest, OutputOnTheConsoleIsNotRedirected) {
  // The password takes "pw", and the empty line then ends the patch at message 13.
  ConsoleChild::Options options = Play("1 text N1\\n\n15 none\n13 none\n",
                                       "pw\n\n");
  options.output_file.clear();  // standard output is the console
  ConsoleChild child;
  START_ON_CONSOLE(child, options);
  const Outcome outcome = Finish(child);
  EXPECT_EQ(kAborted, outcome.exit_code);
  // Each text shows once, since nothing is copied when the output is the console already. For the
  // same reason the prompts stay off the screen and the termination notice stays out of the error
  // file.
  EXPECT_EQ(std::string("N1\n") + kTerminated, outcome.screen);
  EXPECT_EQ(std::string(kPasswordPrompt) + kMissingPatchFilePrompt,
            outcome.error);
}

// Each passing line takes the place of the last; the line is blanked
// before the next text, so that a shorter file line shows as it is.
TEST_F(ConsoleDialogueTest, PassingLinesTakeEachOthersPlaceOnTheConsole) {
  const std::string script =
      "2 text Building a\\n\n2 text    9% of a long name\\r\n2 text   10%\\r\n"
      "27 fileline a|b|R\n2 text   50%\\r\n15 none\n";
  const std::string blank(5, ' ');
  const std::string first = "Building a\n   9% of a long name\r  10%" + std::string(15, ' ') +
                            "\r" + blank + "\r";
  const std::string last = "  50%\r" + blank + "\r";
  ConsoleChild::Options options = Play(script, "pw\n");
  options.output_file.clear();  // standard output is the console
  ConsoleChild child;
  START_ON_CONSOLE(child, options);
  Outcome outcome = Finish(child);
  EXPECT_EQ(0u, outcome.exit_code);
  EXPECT_EQ(first + "a -> b (sRb)\n" + last, outcome.screen);
  EXPECT_EQ(kPasswordPrompt, outcome.error);

  // Redirected, they go to the console's screen alone.
  ConsoleChild redirected;
  START_ON_CONSOLE(redirected, Play(script, "pw\n"));
  outcome = Finish(redirected);
  EXPECT_EQ(first + last, outcome.screen);
  EXPECT_EQ(std::string("Building a\na -> b (sRb)\n") + kPasswordPrompt, outcome.output);
}

TEST_F(ConsoleDialogueTest, TheKeyPromptWaitsForOneKeyEach) {
  ConsoleChild::Options options = Play(
      "17 text Disk 1\n17 text Disk 2\n17 text Disk 3\nreturn 5\n", "");
  options.error_file.clear();  // the prompts on the console
  ConsoleChild child;
  START_ON_CONSOLE(child, options);
  uint32_t code = 0;
  ASSERT_TRUE(child.WaitForScreen("Disk 1: - Press Any Key When Ready >>>",
                                  kTimeoutSeconds));
  // The prompt shows before the key read begins. A key typed in between would meet the old mode
  // and might be echoed.
  ASSERT_TRUE(child.WaitForInputMode(0, kTimeoutSeconds));
  // One press yields two codes, and the prompt has to take both. A code left over would answer the
  // prompt for Disk 2 at once.
  child.Type("\x1bOP");  // F1: 0, then its code
  ASSERT_TRUE(child.WaitForScreen("Disk 2: - Press Any Key When Ready >>>",
                                  kTimeoutSeconds));
  ASSERT_TRUE(child.WaitForInputMode(0, kTimeoutSeconds));
  // The program still runs after a second, so no leftover code has let this prompt through.
  EXPECT_FALSE(child.Wait(1, &code)) << "the second prompt did not wait";
  child.Type("\x1b[A");  // Up: 0xE0, then its code
  ASSERT_TRUE(child.WaitForScreen("Disk 3: - Press Any Key When Ready >>>",
                                  kTimeoutSeconds));
  ASSERT_TRUE(child.WaitForInputMode(0, kTimeoutSeconds));
  EXPECT_FALSE(child.Wait(1, &code)) << "the third prompt did not wait";
  child.Type("q");
  const Outcome outcome = Finish(child);
  EXPECT_EQ(5u, outcome.exit_code);
  EXPECT_EQ("tail \"\"\nversion 1\n17 -> \"\"\n17 -> \"\"\n17 -> \"\"\n",
            outcome.answers);
  EXPECT_EQ(std::string::npos, outcome.screen.find('q'))
      << "a key is read without echo";
}

TEST_F(ConsoleDialogueTest, TheConsoleModeIsRestoredAfterTheKey) {
  ConsoleChild::Options options = Play("17 text Disk\n15 none\n", "");
  options.input_file.clear();  // standard input is the console
  options.error_file.clear();
  ConsoleChild child;
  START_ON_CONSOLE(child, options);
  ASSERT_TRUE(child.WaitForScreen("Press Any Key When Ready >>>",
                                  kTimeoutSeconds));
  ASSERT_TRUE(child.WaitForInputMode(0, kTimeoutSeconds));
  child.Type("q");
  ASSERT_TRUE(child.WaitForScreen(kPasswordPrompt, kTimeoutSeconds));
  // No wait for a mode is needed here: the key read restores the mode before it returns, and that
  // is before this prompt is written.
  child.Type("pw\n");
  const Outcome outcome = Finish(child);
  EXPECT_EQ("tail \"\"\nversion 1\n17 -> \"\"\n15 -> \"pw\"\n",
            outcome.answers);
  // Line editing and echo are back: the typed line shows.
  EXPECT_NE(std::string::npos,
            outcome.screen.find(std::string(kPasswordPrompt) + "pw\n"));
}

TEST_F(ConsoleDialogueTest, CtrlCTypedWhileAPromptWaitsEndsWithMinusThree) {
  ConsoleChild::Options options = Play("15 none\nreturn 0\n", "");
  options.input_file.clear();  // standard input is the console
  ConsoleChild child;
  START_ON_CONSOLE(child, options);
  ASSERT_TRUE(WaitForFile("error.txt", kPasswordPrompt));
  // Part of a line is pending when the interrupt comes; it must not turn into the password.
  child.Type("typed");
  uint32_t ignored = 0;
  for (int tries = 0; tries < kTimeoutSeconds && !child.Wait(1, &ignored);
       ++tries) {
    // The key is sent again each second until the program ends, as an early one may come before
    // the read is waiting.
    child.Type("\x03");  // the terminal sends SIGINT
  }
  const Outcome outcome = Finish(child);
  EXPECT_EQ(kAborted, outcome.exit_code);
  // The answer is null although "typed" had been entered, and the engine stops at that prompt.
  EXPECT_EQ("tail \"\"\nversion 1\n15 -> NULL\nstopped\n", outcome.answers);
  EXPECT_EQ(std::string(kPasswordPrompt) + kTerminated, outcome.output);
}

}  // namespace
