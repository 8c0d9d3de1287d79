// The real programs, as a package author and a user run them: patchbuild
// makes a patch from two trees, patchcon applies it with this engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "deltaeng/encode/vcdiff_window_writer.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/format/xxh64.h"
#include "deltaeng/methods/vcdiff/vcdiff_format.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// Tree keeps file contents as strings, so the byte vectors are converted here and in EditedText.
std::string Random(size_t size, uint64_t seed) {
  const auto bytes = RandomBytes(size, seed);
  return std::string(bytes.begin(), bytes.end());
}

std::string EditedText(const std::string& text, uint64_t seed) {
  const auto bytes = Edited({text.begin(), text.end()}, 0.02, seed);
  return std::string(bytes.begin(), bytes.end());
}

// Gives each test its own sandbox with three trees: old and new are the input of patchbuild, and
// game is the install folder that patchcon changes. Tests start the programs with Run, then
// compare folders with Read and look at the output with Text.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps tests that run at the same time apart. The path is absolute, so it
    // also holds for a program started without the cd of Run.
    folder_ = fs::current_path() / ("end-to-end-" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
    const std::string exe = Random(50000, 1), pak = Random(120000, 2);
    // From old_ to new_ the two large files change, Data/Maps/new.map is added, readme.txt is
    // deleted and Data/same.txt stays. The counts expected in the programs' reports rest on this.
    old_ = {{"Game.exe", exe}, {"Data/main.pak", pak}, {"Data/same.txt", "same"},
            {"readme.txt", "old readme"}};
    new_ = {{"Game.exe", EditedText(exe, 3)}, {"Data/main.pak", EditedText(pak, 4)},
            {"Data/same.txt", "same"}, {"Data/Maps/new.map", "a new map"}};
    Lay("old", old_);
    Lay("new", new_);
    Lay("game", old_);
  }
  // Runs after a failed ASSERT too. remove_all deletes a symbolic link itself, not what it points
  // to.
  void TearDown() override { fs::remove_all(folder_); }

  // Replaces the whole folder, so files of an earlier tree do not linger. The name may be a path
  // below the sandbox, such as game/Real.
  void Lay(const std::string& name, const Tree& tree) {
    fs::remove_all(folder_ / name);
    for (const auto& [path, bytes] : tree) {
      fs::create_directories((folder_ / name / path).parent_path());
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // a program reads it.
      std::ofstream(folder_ / name / path, std::ios::binary) << bytes;
    }
  }
  // The keys are relative paths with forward slashes, as in the trees above. Helper files left
  // behind would appear as extra keys and break a comparison, while empty folders go unnoticed.
  // Links to folders are not entered, so files behind them are missing from the result.
  Tree Read(const std::string& name) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder_ / name)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      tree[fs::relative(entry.path(), folder_ / name).generic_string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
  }
  // Each Run overwrites out and err, so this gives the text of the latest one.
  std::string Text(const char* name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs |command| in the sandbox with |input| on standard input; returns
  // the exit code, with standard output and error in the files out and err.
  int Run(const std::string& command, const std::string& input = "") {
    // Written even when |input| is empty; a program that asks a question then meets the end of the
    // input instead of waiting for a terminal.
    std::ofstream(folder_ / "in", std::ios::binary) << input;
    // Relative names in |command| are resolved in the sandbox because of the cd. The redirections
    // belong to the last command of the line, so |command| should be a single one.
    const std::string line = "cd '" + folder_.string() + "' && " + command +
                             " <in >out 2>err";
    // system returns a wait status, not an exit code. The -1 for a shell that did not exit
    // normally cannot be mistaken for a code from 0 to 255.
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder_;
  Tree old_, new_;
};

TEST_F(EndToEnd, PatchconAppliesWhatPatchbuildMakes) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product 'Sample Game' old new update.pat"), 0)
      << Text("err");
  EXPECT_EQ(Text("out").rfind("Wrote update.pat: 2 changed, 1 added, 1 deleted, 1 unchanged; ", 0),
            0u) << Text("out");
  // A program of the stand-in stays one.
  fs::permissions(folder_ / "game/Game.exe", fs::perms(0755));
  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0) << Text("out") << Text("err");
  EXPECT_EQ(Read("game"), new_);
  EXPECT_EQ(fs::status(folder_ / "game/Game.exe").permissions(), fs::perms(0755));
  const std::string out = Text("out");
  EXPECT_NE(out.find("Game.exe -> game\\Game.exe (sRb)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("readme.txt -> NULL (sRb)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Data\\same.txt -> game\\Data\\same.txt (Srb)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Patch complete: 2 changed, 1 added, 1 deleted, 0 already up to date, "
                     "1 unchanged.\n"),
            std::string::npos) << out;

  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0) << Text("out");
  EXPECT_NE(Text("out").find("Nothing to do: every file of this patch is already up to date.\n"),
            std::string::npos) << Text("out");
  EXPECT_EQ(Read("game"), new_);
}

// One patch from three old versions: patchcon brings each of them to the
// new one, says which entry each file takes, and refuses a version that
// none of them has, naming the file.
TEST_F(EndToEnd, PatchconAppliesOnePatchToEachOfSeveralOldVersions) {
  Tree older = old_, newer = new_;
  older["Game.exe"] = EditedText(old_["Game.exe"], 5);
  older.erase("readme.txt");
  newer["Data/main.pak"] = old_["Data/main.pak"];
  Lay("older", older);
  Lay("newer", newer);
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) +
                " --product 'Sample Game' older old newer new update.pat"), 0)
      << Text("err");
  // Game.exe from two versions and kept in the third, main.pak from the
  // one version that all three share, new.map added where two lack it and
  // kept, readme.txt deleted from the one that has it, same.txt kept.
  EXPECT_EQ(Text("out").rfind("Wrote update.pat: 3 changed, 1 added, 1 deleted, 3 unchanged; ", 0),
            0u) << Text("out");
  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat old -check"), 0) << Text("out");
  EXPECT_NE(Text("out").find("Game.exe: would be patched (from the version of entry 4)\n"),
            std::string::npos) << Text("out");
  EXPECT_NE(Text("out").find("Data\\Maps\\new.map: would be added (from the version of entry 2)\n"),
            std::string::npos) << Text("out");
  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat newer -check"), 0) << Text("out");
  EXPECT_NE(Text("out").find("Game.exe: is up to date\n"), std::string::npos) << Text("out");
  for (const char* tree : {"older", "old", "newer"}) {
    ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat " + tree), 0)
        << tree << Text("out") << Text("err");
    EXPECT_EQ(Read(tree), new_) << tree;
  }
  Tree other = older;
  other["Game.exe"] = "a version that no tree had";
  Lay("game", other);
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 5) << Text("out");
  EXPECT_NE(Text("out").find("game\\Game.exe is none of the versions that this patch knows "
                             "(entry "),
            std::string::npos) << Text("out");
  EXPECT_EQ(Read("game"), other);
}

// A folder of the game that is a symbolic link: one leading out of the
// install folder stops the patch before anything changes on either side;
// one that stays inside is followed.
TEST_F(EndToEnd, PatchconRefusesLinksLeadingOutAndFollowsLinksInside) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0)
      << Text("err");
  // The folder outside holds the same versions as the game's Data, so its files would fit the
  // patch and only the check of the link can stop it.
  const Tree data = {{"main.pak", old_["Data/main.pak"]}, {"same.txt", "same"}};
  Lay("outside", data);
  fs::remove_all(folder_ / "game" / "Data");
  fs::create_directory_symlink(folder_ / "outside", folder_ / "game" / "Data");
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 6);
  const std::string said = Text("out") + Text("err");
  EXPECT_NE(said.find("passes through game\\Data, a link that leads outside the install folder"),
            std::string::npos) << said;
  EXPECT_EQ(Read("outside"), data);
  // Read does not enter the link, so only the two files beside it are listed. Both are still old,
  // although neither lies behind the link.
  EXPECT_EQ(Read("game"), (Tree{{"Game.exe", old_["Game.exe"]}, {"readme.txt", "old readme"}}));

  // Removes the link alone; the folder outside must survive for the last check.
  fs::remove(folder_ / "game" / "Data");
  Lay("game/Real", data);
  // A relative target is resolved from the folder that holds the link, so this one leads to
  // game/Real.
  fs::create_directory_symlink("Real", folder_ / "game" / "Data");
  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0) << Text("out") << Text("err");
  Tree patched;
  // The files are found under their real folder: Data/Maps/new.map loses its first 5 characters
  // and becomes Real/Maps/new.map.
  for (const auto& [path, bytes] : new_)
    patched[path.rfind("Data/", 0) == 0 ? "Real/" + path.substr(5) : path] = bytes;
  EXPECT_EQ(Read("game"), patched);
  // Following the link must not replace it with a real folder.
  EXPECT_TRUE(fs::is_symlink(folder_ / "game" / "Data"));
  EXPECT_EQ(Read("outside"), data);
}

TEST_F(EndToEnd, PatchconRefusesADamagedPatchAndEndsOnAnEmptyAnswer) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0);
  std::string patch = Text("update.pat");
  // Flips one bit near the end of the file, in the data and not in the table. The game must still
  // be wholly old afterwards, so the damage has to be noticed before the first file is replaced.
  patch[patch.size() - 10] ^= 0x40;
  std::ofstream(folder_ / "damaged.pat", std::ios::binary) << patch;
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " damaged.pat game"), 3);
  EXPECT_NE(Text("out").find("damaged"), std::string::npos) << Text("out");
  EXPECT_EQ(Read("game"), old_);

  // A missing patch file: patchcon asks for another; Enter alone quits.
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " missing.pat game", "\n"), 253);
  EXPECT_NE(Text("err").find("Could not find Patch File"), std::string::npos) << Text("err");
  EXPECT_EQ(Read("game"), old_);

  // Answered with the folder that holds the patch as "patch".
  fs::create_directories(folder_ / "patches");
  fs::copy_file(folder_ / "update.pat", folder_ / "patches" / "patch");
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " missing.pat game", "patches\n"), 0)
      << Text("out") << Text("err");
  EXPECT_EQ(Read("game"), new_);
}

// patchcon killed at a moment of a patch of some tens of MiB, chosen by a
// fixed seed within the time that a whole run takes: every file is then
// its old or its new version, and the next run finishes the patch.
TEST_F(EndToEnd, PatchconKilledAtAnyMomentLeavesFilesOldOrNewAndTheNextRunFinishes) {
  // Changed files, and added ones that make the patch large cheaply.
  Tree before, after;
  // Three files of 1 MiB are edited and two of 8 MiB are added. Random bytes hardly compress, so
  // the added files alone put about 16 MiB into the patch.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Data/pack" + std::to_string(i) + ".pak";
    before[name] = Random(1u << 20, 100 + i);
    after[name] = EditedText(before[name], 200 + i);
  }
  for (int i = 0; i < 2; ++i)
    after["Data/Maps/new" + std::to_string(i) + ".map"] = Random(8u << 20, 300 + i);
  // Present only before, so the patch deletes it and the kill test covers a deletion too.
  before["readme.txt"] = "old readme";
  Lay("old", before);
  Lay("new", after);
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0)
      << Text("err");

  // Starts patchcon on the game folder; returns its process id.
  auto start = [&]() {
    // Run is no use here: it waits for the end, and a kill would have to get past its shell.
    // Spawning directly gives the process id of patchcon itself.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no terminal or pipe to wait on, a question from patchcon gets the end of input at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must come after descriptor 1 is opened, as it copies that one; both outputs then land in
    // out.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Named strings, because argv only points into them and they must live until posix_spawn
    // returns.
    const std::string program = PATCHCON_PROGRAM, patch = (folder_ / "update.pat").string(),
                      game = (folder_ / "game").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(patch.c_str()),
                    const_cast<char*>(game.c_str()), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  };
  auto wait = [](pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };

  // A whole run, to know how long one takes.
  Lay("game", before);
  const auto started = std::chrono::steady_clock::now();
  const int status = wait(start());
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text("out");
  // Compared inside ASSERT_TRUE, so that a failure does not print many MiB of file contents.
  ASSERT_TRUE(Read("game") == after);

  for (unsigned seed : {1u, 2u, 3u}) {
    Lay("game", before);
    std::mt19937 random(seed);
    // A share of the whole time in thousandths, multiplied before it is divided to keep the
    // precision: with 2 s and a draw of 500 it is 2,000,000 * 500 / 1000 = 1,000,000 microseconds.
    // A draw of 0 kills at once.
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(whole) *
                       std::uniform_int_distribution<int>(0, 1000)(random) / 1000;
    const pid_t pid = start();
    std::this_thread::sleep_for(delay);
    // If patchcon has already ended, its process id stays reserved until the wait below, so the
    // signal cannot hit another process.
    kill(pid, SIGKILL);
    wait(pid);
    const Tree stopped = Read("game");
    // Only files of the old tree are checked; helper files and added files may be in any state at
    // this moment.
    for (const auto& [path, bytes] : before) {
      const auto found = stopped.find(path);
      // An empty optional stands for a missing file. For readme.txt that is the new version, so it
      // may be gone; a missing pack file matches neither version and fails.
      const auto now = found == stopped.end() ? std::nullopt : std::optional(found->second);
      const auto old_version = std::optional(bytes);
      const auto new_version = after.count(path) ? std::optional(after.at(path)) : std::nullopt;
      EXPECT_TRUE(now == old_version || now == new_version) << path << ", seed " << seed;
    }
    EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0)
        << "seed " << seed << "\n" << Text("out");
    EXPECT_TRUE(Read("game") == after) << "seed " << seed;
  }
}

// Two patchcon runs on one game: the second, started while the first
// builds its new files, waits a little, then refuses and touches nothing
// of the first run, which then finishes.
TEST_F(EndToEnd, ASecondPatchconOnTheSameGameWaitsThenRefuses) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0)
      << Text("err");
  const std::string patch = Text("update.pat");
  // The first run reads the patch from a pipe: given its table only, it
  // waits for the data of its first new file, its lock and journal made.
  const size_t table = static_cast<uint8_t>(patch[12]) | static_cast<uint8_t>(patch[13]) << 8 |
                       static_cast<uint8_t>(patch[14]) << 16;
  const size_t head = 16 + table + 8;
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "first").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string program = PATCHCON_PROGRAM, game = (folder_ / "game").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-"),
                  const_cast<char*>(game.c_str()), nullptr};
  pid_t first = 0;
  ASSERT_EQ(posix_spawn(&first, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  ASSERT_EQ(write(input[1], patch.data(), head), static_cast<ssize_t>(head));
  const fs::path building = folder_ / "game/Data/main.pak.~new";
  for (int i = 0; i < 1000 && !fs::exists(building); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(building)) << Text("first");
  ASSERT_TRUE(fs::exists(folder_ / "game/DELTAENG.~journal"));
  const Tree during = Read("game");

  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 71) << Text("out");
  EXPECT_NE(Text("out").find("Error: the game in game is in use by another patch run, which "
                             "holds its lock game\\DELTAENG.~lock; wait until that run has "
                             "ended, then try again. Nothing was changed.\n"),
            std::string::npos) << Text("out");
  EXPECT_TRUE(Read("game") == during);

  const size_t rest = patch.size() - head;
  EXPECT_EQ(write(input[1], patch.data() + head, rest), static_cast<ssize_t>(rest));
  close(input[1]);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text("first");
  EXPECT_TRUE(Read("game") == new_);
}

// On a file system too small for the new versions beside the old ones,
// the patch is refused before anything changes, with the sizes.
TEST_F(EndToEnd, PatchconRefusesADiskWithoutRoomForTheNewVersions) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const fs::path small = folder_ / "small";
  fs::create_directories(small);
  if (std::system(("mount -t tmpfs -o size=2m tmpfs '" + small.string() + "'").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    fs::path path;
    ~Unmount() { std::system(("umount '" + path.string() + "'").c_str()); }
  } unmount{small};
  const std::string pak = Random(1200000, 5);
  const Tree before = {{"Data/big.pak", pak}, {"readme.txt", "old readme"}};
  const Tree after = {{"Data/big.pak", EditedText(pak, 6)}, {"readme.txt", "new readme"}};
  Lay("old", before);
  Lay("new", after);
  Lay("small/game", before);
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0)
      << Text("err");
  EXPECT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat small/game"), 73) << Text("out");
  const std::string out = Text("out");
  EXPECT_NE(out.find("Error: the disk of small/game has too little room: the disk is full "
                     "(error 112): the new versions of the files, built beside the old ones, "
                     "and the journal need "),
            std::string::npos) << out;
  EXPECT_NE(out.find(" bytes are free. Make room on the disk and try again; nothing was "
                     "changed.\n"),
            std::string::npos) << out;
  EXPECT_TRUE(Read("small/game") == before);
}

TEST_F(EndToEnd, PatchbuildExplainsItself) {
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --help"), 0);
  EXPECT_EQ(Text("out").rfind("Usage: patchbuild [OPTIONS] OLD... NEW PATCH\n", 0), 0u) << Text("out");
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " old new"), 2);
  EXPECT_EQ(Text("err").rfind("patchbuild: give OLD, NEW and PATCH\n", 0), 0u) << Text("err");
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product P old new\\\\Game.exe x.pat"), 1);
  EXPECT_EQ(Text("err"), "patchbuild: the old and the new versions must all be folders or all files\n");
  EXPECT_FALSE(fs::exists(folder_ / "x.pat"));
  for (const char* threads : {"0", "", "x", "2x", "-1", "257"}) {
    EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --threads=" + threads +
                  " --product P old new x.pat"),
              2) << threads;
    EXPECT_EQ(Text("err").rfind("patchbuild: --threads takes a number from 1 to 256\n", 0), 0u)
        << threads << "\n" << Text("err");
  }
  for (const char* memory : {"", "x", "255M", "1T", "2Q", "-1G"}) {
    EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --memory=" + memory +
                  " --product P old new x.pat"),
              2) << memory;
    EXPECT_EQ(Text("err").rfind("patchbuild: --memory takes a size from 256M on", 0), 0u)
        << memory << "\n" << Text("err");
  }
  EXPECT_FALSE(fs::exists(folder_ / "x.pat"));
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --threads 1 --memory 256M --product P old new "
                "x.pat"),
            0)
      << Text("err");
}

TEST_F(EndToEnd, PatchbuildCommandLineAsPeopleTypeIt) {
  const std::string patchbuild = PATCHBUILD_PROGRAM;
  EXPECT_EQ(Run(patchbuild + " --version"), 0);
  EXPECT_EQ(Text("out").rfind("patchbuild 1.0, writing patch files of format version ", 0), 0u)
      << Text("out");

  // Its own inputs are never overwritten.
  EXPECT_EQ(Run(patchbuild + " --product P old new new"), 1);
  EXPECT_EQ(Text("err"), "patchbuild: the patch new would overwrite the new version; give the "
                         "patch another name\n");
  // With single files as input, the patch must not take the name of the old one either.
  EXPECT_EQ(Run(patchbuild + " --product P old/Game.exe new/Game.exe old/Game.exe"), 1);
  EXPECT_EQ(Run(patchbuild + " --product P old new new/update.pat"), 1);
  EXPECT_EQ(Text("err"), "patchbuild: the patch new/update.pat lies inside the folder of the new "
                         "version, new; write it elsewhere\n");
  EXPECT_EQ(Read("old"), old_);
  EXPECT_EQ(Read("new"), new_);

  // --name=value, and a key written with its root, which -yes then finds.
  fs::create_directories(folder_ / "prefix");
  // The registry file doubles its backslashes, which takes four in the source. The value leads
  // patchcon to the game folder.
  std::ofstream(folder_ / "prefix" / "system.reg")
      << "WINE REGISTRY Version 2\n\n[SOFTWARE\\\\Maker\\\\Game] 0\n\"Path\"=\"" << folder_.string()
      << "/game\"\n";
  ASSERT_EQ(Run(patchbuild + " --product=Game --registry-key=HKLM\\\\SOFTWARE\\\\Maker\\\\Game"
                             " --registry-value=Path old new update.pat"),
            0) << Text("err");
  EXPECT_EQ(Text("err"),
            "patchbuild: the registry key is taken below HKEY_LOCAL_MACHINE: SOFTWARE\\Maker\\Game\n");
  // No folder is given, so patchcon can find the game only through the registry value in this
  // prefix.
  EXPECT_EQ(Run("WINEPREFIX='" + (folder_ / "prefix").string() + "' " + std::string(PATCHCON_PROGRAM) + " update.pat -yes"), 0)
      << Text("out") << Text("err");
  EXPECT_EQ(Read("game"), new_);
}

// Hash of |zeros| zero bytes followed by |tail|.
uint64_t HashOfZerosAnd(uint64_t zeros, const std::string& tail) {
  Xxh64 hash;
  const std::vector<uint8_t> piece(1 << 20, 0);
  for (uint64_t left = zeros; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    hash.Update(piece.data(), n);
    left -= n;
  }
  hash.Update(tail.data(), tail.size());
  return hash.Digest();
}

// patchcon holds no file whole, however large: a delta turns a file of
// 192 MiB (of zeros) into one whose last bytes differ, and files of as
// many bytes are added from the patch, as they are and in stored blocks,
// while patchcon may have 48 MiB of memory in all.
TEST_F(EndToEnd, PatchconPatchesFilesManyTimesLargerThanItsMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more memory than the bound";
#endif
  constexpr uint64_t kMiB = 1 << 20, kSize = 192 * kMiB, kWindow = 4 * kMiB;
  const std::string tail = "the last bytes";
  fs::resize_file((std::ofstream(folder_ / "game/big.dat"), folder_ / "game/big.dat"), kSize);
  std::string delta(vcdiff::kMagic, vcdiff::kMagic + 4);
  delta += '\0';  // no header extras
  for (uint64_t at = 0; at < kSize; at += kWindow) {
    vcdiff::WindowWriter window;
    window.Begin(at, kWindow);
    const bool last = at + kWindow == kSize;
    window.Copy(0, last ? kWindow - tail.size() : kWindow);
    if (last) window.Add(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    window.Finish(delta);
  }
  PatchTable table;
  table.product = "Big Game";
  PatchEntry changed;
  changed.path = "big.dat";
  changed.old_size = changed.new_size = kSize;
  changed.old_hash = HashOfZerosAnd(kSize, "");
  changed.new_hash = HashOfZerosAnd(kSize - tail.size(), tail);
  PatchEntry added;
  added.operation = Operation::kAdd;
  added.path = "added.dat";
  added.new_size = kSize;
  added.new_hash = changed.old_hash;
  PatchEntry blocks = added;
  blocks.path = "blocks.dat";
  blocks.method = Method::kBlocks;
  table.entries = {changed, added, blocks};
  const uint64_t start = DataAreaStart(table, kPatchVersion);
  const uint64_t block_stream_size = kSize + kSize / kWindow * 9;  // a header for each 4 MiB
  table.entries[0].data_offset = start;
  table.entries[0].data_size = delta.size();
  table.entries[1].data_offset = start + delta.size();
  table.entries[1].data_size = kSize;
  table.entries[2].data_offset = start + delta.size() + kSize;
  table.entries[2].data_size = block_stream_size;
  {
    std::ofstream patch(folder_ / "update.pat", std::ios::binary);
    patch << EncodePatchHead(table, kPatchVersion) << delta;
    // The added zeros; then stored blocks of zeros, each behind its header:
    // kind 0, unpacked and packed length 4 MiB.
    for (uint64_t at = 0; at < kSize; at += kWindow) {
      const uint64_t header = table.entries[2].data_offset + at / kWindow * (9 + kWindow);
      patch.seekp(static_cast<std::streamoff>(header));
      patch.write("\0\0\0\x40\0\0\0\x40\0", 9);
    }
  }
  fs::resize_file(folder_ / "update.pat", table.entries[2].data_offset + block_stream_size);

  // 48 MiB of address space, for the program, its libraries and its data.
  ASSERT_EQ(Run("ulimit -v 49152 && " + std::string(PATCHCON_PROGRAM) + " update.pat game"), 0)
      << Text("out") << Text("err");
  EXPECT_EQ(fs::file_size(folder_ / "game/big.dat"), kSize);
  EXPECT_EQ(fs::file_size(folder_ / "game/added.dat"), kSize);
  EXPECT_EQ(fs::file_size(folder_ / "game/blocks.dat"), kSize);
  std::ifstream big(folder_ / "game/big.dat", std::ios::binary);
  big.seekg(static_cast<std::streamoff>(kSize - tail.size() - 1));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(big), {}), std::string(1, '\0') + tail);
}

// A delta whose one window makes 16 MiB from 16 MiB of data needs more
// than the 32 MiB that patchcon may have in all here: the run fails with
// its reason and changes nothing.
TEST_F(EndToEnd, PatchconOutOfMemoryFailsClearlyAndChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more memory than the bound";
#endif
  const std::string after = Random(vcdiff::kMaxTargetWindow, 7);
  std::string delta(vcdiff::kMagic, vcdiff::kMagic + 4);
  delta += '\0';  // no header extras
  vcdiff::WindowWriter window;
  window.Begin(0, 0);
  window.Add(reinterpret_cast<const uint8_t*>(after.data()), after.size());
  window.Finish(delta);
  PatchTable table;
  table.product = "Game";
  PatchEntry changed;
  changed.path = "readme.txt";
  changed.old_size = old_.at("readme.txt").size();
  changed.old_hash = Xxh64::Of(old_.at("readme.txt").data(), changed.old_size);
  changed.new_size = after.size();
  changed.new_hash = Xxh64::Of(after.data(), after.size());
  table.entries = {changed};
  table.entries[0].data_offset = DataAreaStart(table, kPatchVersion);
  table.entries[0].data_size = delta.size();
  std::ofstream(folder_ / "update.pat", std::ios::binary)
      << EncodePatchHead(table, kPatchVersion) << delta;
  EXPECT_EQ(Run("ulimit -v 32768 && " + std::string(PATCHCON_PROGRAM) + " update.pat game"), 7)
      << Text("out") << Text("err");
  EXPECT_NE(Text("out").find("Error: there is not enough memory to apply the patch.\n"),
            std::string::npos) << Text("out");
  EXPECT_TRUE(Read("game") == old_);
}

// A delta in memory of two files of 32 MiB needs more than patchbuild may
// have here: it says so, and the previous patch stays, with nothing beside.
TEST_F(EndToEnd, PatchbuildOutOfMemoryFailsClearlyAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more memory than the bound";
#endif
  constexpr uint64_t kSize = 32 << 20;
  fs::remove_all(folder_ / "old");
  fs::remove_all(folder_ / "new");
  fs::create_directories(folder_ / "old");
  fs::create_directories(folder_ / "new");
  fs::resize_file((std::ofstream(folder_ / "old/big.dat"), folder_ / "old/big.dat"), kSize);
  fs::resize_file((std::ofstream(folder_ / "new/big.dat"), folder_ / "new/big.dat"), kSize);
  {
    std::fstream changed(folder_ / "new/big.dat", std::ios::binary | std::ios::in | std::ios::out);
    changed.seekp(1000);
    changed << "changed";
  }
  std::ofstream(folder_ / "update.pat") << "the previous patch";
  EXPECT_EQ(Run("ulimit -v 131072 && " + std::string(PATCHBUILD_PROGRAM) +
                " --product Game old new update.pat"),
            1) << Text("err");
  EXPECT_EQ(Text("err"), "patchbuild: there is not enough memory to build the patch\n");
  EXPECT_EQ(Text("update.pat"), "the previous patch");
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find("update.pat."), std::string::npos)
        << entry.path();
}

TEST_F(EndToEnd, PatchconWithYesAndNoRegistryValueChangesNothing) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) +
                " --product Game --registry-key 'SOFTWARE\\Maker\\Game' --registry-value Path"
                " old new update.pat"),
            0) << Text("err");
  // The prefix stays empty, so the registry value named in the patch cannot be found.
  fs::create_directories(folder_ / "prefix");
  // Were it asked for a folder, the answer would name the game's.
  EXPECT_EQ(Run("WINEPREFIX='" + (folder_ / "prefix").string() + "' " + std::string(PATCHCON_PROGRAM) + " update.pat -yes",
                "game\n"),
            4) << Text("out") << Text("err");
  EXPECT_NE(Text("out").find("Error: the install folder of Game was not found: the registry "
                             "value SOFTWARE\\Maker\\Game\\Path is missing or names no folder.\n"),
            std::string::npos) << Text("out");
  // The question must not even be shown. Had it been, the waiting answer would have led to a
  // patched game and failed the last check.
  EXPECT_EQ(Text("err").find("Enter directory"), std::string::npos) << Text("err");
  EXPECT_EQ(Read("game"), old_);
}

}  // namespace
}  // namespace deltaeng
