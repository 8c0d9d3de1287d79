/*
 * Tests the path functions on real sandbox files, and the code page probe on the process's actual
 * locale. Both the probe and the move lookup are cached in shared state, so tests reset it around
 * themselves to start from an unprobed condition. The move tests install substitute file systems
 * that count calls or change the behaviour of move-ex, which shows which operation was used as
 * well as whether the file arrived.
 */
#include "framework/path_helpers.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/rz_string2.h"
#include "framework/testing/counting_files.h"
#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/conformance/sandbox.h"
#include "platform/file_system_wrapper.h"

namespace {

using framework_testing::CountingFiles;

// Only the first dot counts: "a.b.850" is read from "b.850", which has no leading digits and gives
// 0. Digits further on do not help either, as in "ISO-8859-1", while "1253@euro" stops at the "@".
TEST(CodePageOfLocaleName, TakesTheNumberAfterTheFirstDot) {
  struct Case {
    const char* name;
    int32_t code_page;
  } cases[] = {
      {"English_United States.1252", 1252},
      {"Japanese_Japan.932", 932},
      {"Greek.1253@euro", 1253},
      {"C.UTF-8", 0},
      {"de_DE.ISO-8859-1", 0},
      {"C", 0},
      {"x.", 0},
      {"a.b.850", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOfLocaleName(c.name), c.code_page) << c.name;
  }
}

TEST(CurrentCodePage, SwitchesFromTheCLocaleOnceAndKeepsTheNumber) {
  // The user's locale, where the standard library reads it from the
  // environment.
  static char user_locale[] = "LC_ALL=C.UTF-8";
  // putenv keeps the pointer it is given instead of copying the text, so the array is static and
  // outlives the test.
  putenv(user_locale);
  std::setlocale(LC_ALL, "C");
  // The reset follows the switch to "C", because the probe changes the locale only when it finds
  // that name.
  ResetPathHelperState();

  const int32_t code_page = CurrentCodePage();
  const std::string switched = std::setlocale(LC_ALL, nullptr);
  EXPECT_NE(switched, "C");
  EXPECT_EQ(code_page, CodePageOfLocaleName(switched.c_str()));

  // Later calls keep the number and leave the locale alone.
  std::setlocale(LC_ALL, "C");
  // With the locale back at "C", a second probe would switch it again; the unchanged "C" below
  // proves that the cached number was used.
  EXPECT_EQ(CurrentCodePage(), code_page);
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  ResetPathHelperState();
}

// The user's locale is chosen before the probe runs, so the probe has only to read its name. The
// test puts "C" back at the end for those that follow.
TEST(CurrentCodePage, KeepsALocaleChosenBefore) {
  std::setlocale(LC_ALL, "C");
  const std::string chosen = std::setlocale(LC_ALL, "");
  ResetPathHelperState();
  EXPECT_EQ(CurrentCodePage(), CodePageOfLocaleName(chosen.c_str()));
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), chosen);
  std::setlocale(LC_ALL, "C");
  ResetPathHelperState();
}

// Resets on both sides of each test, so that a move-ex dropped or looked up under one file system
// does not decide the moves of another.
class PathHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPathHelperState(); }
  void TearDown() override { ResetPathHelperState(); }

  cRZString2 Path(const char* relative) const {
    return cRZString2(sandbox_.Path(relative).c_str());
  }
  bool OnDisk(const char* relative) const {
    return platform::BackendFiles().GetFileAttributes(
               sandbox_.Path(relative)) != platform::kInvalidFileAttributes;
  }

  platform::Sandbox sandbox_;
};

// In "links.lnk\file" the last dot belongs to the folder, so the text compared is ".lnk\file" and
// no shortcut is seen. A folder named "links.lnk" does pass the name test, since only the name is
// looked at, and then fails to resolve.
TEST_F(PathHelpersTest, OnlyALastLnkExtensionIsTakenForAShortcut) {
  sandbox_.MakeFolder("links.lnk");
  sandbox_.WriteText("game.LnK", "not a real shortcut");
  struct Case {
    std::string path;
    int32_t result;
  } cases[] = {
      {"noextension", 0},
      {sandbox_.Path("links.lnk\\file"), 0},
      {sandbox_.Path("links.lnk\\file.txt"), 0},
      {"game.lnk.txt", 0},
      {"game.lnkx", 0},
      {"game.ln", 0},
      // Shortcuts do not resolve while the component layer is not set up.
      {sandbox_.Path("game.LnK"), -1},
      {sandbox_.Path("missing.lnk"), -1},
      {sandbox_.Path("links.lnk"), -1},
  };
  for (const Case& c : cases) {
    // Both 0 and -1 are returned before anything is copied, so the buffer must still hold "keep".
    char buffer[8] = "keep";
    EXPECT_EQ(ResolveShortcut(c.path.c_str(), buffer, sizeof buffer),
              c.result)
        << c.path;
    EXPECT_STREQ(buffer, "keep") << c.path;
    // A null buffer with capacity 0 must give the same result, as the buffer plays no part in the
    // decision.
    EXPECT_EQ(ResolveShortcut(c.path.c_str(), nullptr, 0), c.result)
        << c.path;
  }
}

TEST_F(PathHelpersTest, PathExistsForFilesAndFolders) {
  sandbox_.MakeFolder("folder");
  sandbox_.WriteText("file", "x");
  EXPECT_TRUE(PathExists(Path("folder")));
  EXPECT_TRUE(PathExists(Path("file")));
  EXPECT_FALSE(PathExists(Path("missing")));
  EXPECT_FALSE(PathExists(Path("missing\\file")));
}

// The second call finds nothing to delete and reports false.
TEST_F(PathHelpersTest, DeletePathDeletesAFileOnce) {
  sandbox_.WriteText("file", "x");
  EXPECT_TRUE(DeletePath(Path("file")));
  EXPECT_FALSE(OnDisk("file"));
  EXPECT_FALSE(DeletePath(Path("file")));
}

// A refused copy must leave the old contents in place, and a missing source must not leave an
// empty target behind.
TEST_F(PathHelpersTest, CopyPathReplacesATargetOnlyWhenAsked) {
  sandbox_.WriteText("source", "new");
  sandbox_.WriteText("target", "old");
  EXPECT_FALSE(CopyPath(Path("source"), Path("target"), false));
  EXPECT_EQ(sandbox_.ReadText("target"), "old");
  EXPECT_TRUE(CopyPath(Path("source"), Path("target"), true));
  EXPECT_EQ(sandbox_.ReadText("target"), "new");
  EXPECT_TRUE(CopyPath(Path("source"), Path("copy"), false));
  EXPECT_EQ(sandbox_.ReadText("copy"), "new");
  EXPECT_FALSE(CopyPath(Path("missing"), Path("other"), true));
  EXPECT_FALSE(OnDisk("other"));
}

// The touch creates the file itself but not the folder it would lie in.
TEST_F(PathHelpersTest, TouchFileCreatesAMissingFileAndKeepsAnExistingOne) {
  EXPECT_TRUE(TouchFile(Path("new")));
  EXPECT_EQ(sandbox_.ReadText("new"), "");
  sandbox_.WriteText("old", "contents");
  EXPECT_TRUE(TouchFile(Path("old")));
  EXPECT_EQ(sandbox_.ReadText("old"), "contents");
  EXPECT_FALSE(TouchFile(Path("missing\\new")));
}

// Three moves with one lookup between them. The first and third succeed through move-ex; the
// second is refused by it and falls back to the plain move, which is refused too. That makes three
// move-ex calls and a single plain one, and the double refusal does not turn move-ex off.
TEST_F(PathHelpersTest, MovePathLooksUpMoveExOnceAndKeepsUsingIt) {
  sandbox_.WriteText("a", "a");
  sandbox_.WriteText("taken", "taken");
  CountingFiles counting;
  platform::ScopedFiles installed(counting);

  EXPECT_TRUE(MovePath(Path("a"), Path("b")));
  EXPECT_EQ(sandbox_.ReadText("b"), "a");
  // Onto an existing file: move-ex refuses, and so does the plain move.
  EXPECT_FALSE(MovePath(Path("b"), Path("taken")));
  EXPECT_EQ(sandbox_.ReadText("taken"), "taken");
  EXPECT_EQ(counting.moves, 1);
  EXPECT_TRUE(MovePath(Path("b"), Path("c")));
  EXPECT_EQ(counting.move_ex_lookups, 1);
  const uint32_t copy_allowed = platform::kMoveFileCopyAllowed;
  EXPECT_EQ(counting.move_ex_flags,
            (std::vector<uint32_t>{copy_allowed, copy_allowed, copy_allowed}));
  // Still 1 after the third move, so it went through move-ex without the fallback.
  EXPECT_EQ(counting.moves, 1);
  EXPECT_TRUE(OnDisk("c"));
  EXPECT_FALSE(OnDisk("b"));
}

// The folder's contents move along with it, and the old name is gone.
TEST_F(PathHelpersTest, MovePathMovesAFolder) {
  sandbox_.MakeFolder("from");
  sandbox_.WriteText("from\\file", "x");
  EXPECT_TRUE(MovePath(Path("from"), Path("to")));
  EXPECT_EQ(sandbox_.ReadText("to\\file"), "x");
  EXPECT_FALSE(OnDisk("from"));
}

// A system whose move-ex is there but does not work.
class BrokenMoveEx : public CountingFiles {
 public:
  // Records the call and fails without touching any file, so the plain move that follows finds the
  // source still there.
  bool MoveFileEx(const std::string&, const std::string&,
                  uint32_t flags) override {
    move_ex_flags.push_back(flags);
    return false;
  }
};

// The first move tries move-ex, fails, and succeeds by the plain move, which drops move-ex for
// good. The second goes straight to the plain move, giving one move-ex call and two plain ones.
TEST_F(PathHelpersTest, MovePathDropsAMoveExThatFailsWhereMoveWorks) {
  sandbox_.WriteText("a", "a");
  BrokenMoveEx broken;
  platform::ScopedFiles installed(broken);
  EXPECT_TRUE(MovePath(Path("a"), Path("b")));
  EXPECT_TRUE(MovePath(Path("b"), Path("c")));
  EXPECT_EQ(broken.move_ex_flags.size(), 1u);
  EXPECT_EQ(broken.moves, 2);
  EXPECT_EQ(sandbox_.ReadText("c"), "a");
}

// A system that does not offer move-ex.
class NoMoveEx : public CountingFiles {
 public:
  // Counts the query before refusing, so a test can tell whether the negative answer was
  // remembered.
  bool LookUpMoveFileEx() override {
    ++move_ex_lookups;
    return false;
  }
};

// The second move fails because "a" has already become "b", yet it still counts as a plain move.
// One lookup for two moves shows that a negative answer is cached as well.
TEST_F(PathHelpersTest, MovePathUsesThePlainMoveWithoutMoveEx) {
  sandbox_.WriteText("a", "a");
  NoMoveEx none;
  platform::ScopedFiles installed(none);
  EXPECT_TRUE(MovePath(Path("a"), Path("b")));
  EXPECT_FALSE(MovePath(Path("a"), Path("c")));
  EXPECT_EQ(none.move_ex_lookups, 1);
  EXPECT_TRUE(none.move_ex_flags.empty());
  EXPECT_EQ(none.moves, 2);
}

}  // namespace
