// The real programs, as a package author and a user run them: patchbuild
// makes a patch from two trees, patchcon applies it with this engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "deltaeng/test_data.h"

namespace deltaeng {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

std::string Random(size_t size, uint64_t seed) {
  const auto bytes = RandomBytes(size, seed);
  return std::string(bytes.begin(), bytes.end());
}

std::string EditedText(const std::string& text, uint64_t seed) {
  const auto bytes = Edited({text.begin(), text.end()}, 0.02, seed);
  return std::string(bytes.begin(), bytes.end());
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::current_path() / ("end-to-end-" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
    const std::string exe = Random(50000, 1), pak = Random(120000, 2);
    old_ = {{"Game.exe", exe}, {"Data/main.pak", pak}, {"Data/same.txt", "same"},
            {"readme.txt", "old readme"}};
    new_ = {{"Game.exe", EditedText(exe, 3)}, {"Data/main.pak", EditedText(pak, 4)},
            {"Data/same.txt", "same"}, {"Data/Maps/new.map", "a new map"}};
    Lay("old", old_);
    Lay("new", new_);
    Lay("game", old_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Lay(const std::string& name, const Tree& tree) {
    fs::remove_all(folder_ / name);
    for (const auto& [path, bytes] : tree) {
      fs::create_directories((folder_ / name / path).parent_path());
      std::ofstream(folder_ / name / path, std::ios::binary) << bytes;
    }
  }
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
  std::string Text(const char* name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs |command| in the sandbox with |input| on standard input; returns
  // the exit code, with standard output and error in the files out and err.
  int Run(const std::string& command, const std::string& input = "") {
    std::ofstream(folder_ / "in", std::ios::binary) << input;
    const std::string line = "cd '" + folder_.string() + "' && " + command +
                             " <in >out 2>err";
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
  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0) << Text("out") << Text("err");
  EXPECT_EQ(Read("game"), new_);
  const std::string out = Text("out");
  EXPECT_NE(out.find("Game.exe -> game\\Game.exe (sRb)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("readme.txt -> NULL (sRb)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Patch complete: 2 changed, 1 added, 1 deleted, 0 already up to date.\n"),
            std::string::npos) << out;

  ASSERT_EQ(Run(std::string(PATCHCON_PROGRAM) + " update.pat game"), 0) << Text("out");
  EXPECT_NE(Text("out").find("Nothing to do: every file of this patch is already up to date.\n"),
            std::string::npos) << Text("out");
  EXPECT_EQ(Read("game"), new_);
}

TEST_F(EndToEnd, PatchconRefusesADamagedPatchAndEndsOnAnEmptyAnswer) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product Game old new update.pat"), 0);
  std::string patch = Text("update.pat");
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

TEST_F(EndToEnd, PatchbuildExplainsItself) {
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --help"), 0);
  EXPECT_EQ(Text("out").rfind("Usage: patchbuild [OPTIONS] OLD NEW PATCH\n", 0), 0u) << Text("out");
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " old new"), 2);
  EXPECT_EQ(Text("err").rfind("patchbuild: give OLD, NEW and PATCH\n", 0), 0u) << Text("err");
  EXPECT_EQ(Run(std::string(PATCHBUILD_PROGRAM) + " --product P old new\\\\Game.exe x.pat"), 1);
  EXPECT_EQ(Text("err"), "patchbuild: the old and the new version must both be folders or both files\n");
  EXPECT_FALSE(fs::exists(folder_ / "x.pat"));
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
  EXPECT_EQ(Run(patchbuild + " --product P old/Game.exe new/Game.exe old/Game.exe"), 1);
  EXPECT_EQ(Run(patchbuild + " --product P old new new/update.pat"), 1);
  EXPECT_EQ(Text("err"), "patchbuild: the patch new/update.pat lies inside the folder of the new "
                         "version, new; write it elsewhere\n");
  EXPECT_EQ(Read("old"), old_);
  EXPECT_EQ(Read("new"), new_);

  // --name=value, and a key written with its root, which -yes then finds.
  fs::create_directories(folder_ / "prefix");
  std::ofstream(folder_ / "prefix" / "system.reg")
      << "WINE REGISTRY Version 2\n\n[SOFTWARE\\\\Maker\\\\Game] 0\n\"Path\"=\"" << folder_.string()
      << "/game\"\n";
  ASSERT_EQ(Run(patchbuild + " --product=Game --registry-key=HKLM\\\\SOFTWARE\\\\Maker\\\\Game"
                             " --registry-value=Path old new update.pat"),
            0) << Text("err");
  EXPECT_EQ(Text("err"),
            "patchbuild: the registry key is taken below HKEY_LOCAL_MACHINE: SOFTWARE\\Maker\\Game\n");
  EXPECT_EQ(Run("WINEPREFIX='" + (folder_ / "prefix").string() + "' " + std::string(PATCHCON_PROGRAM) + " update.pat -yes"), 0)
      << Text("out") << Text("err");
  EXPECT_EQ(Read("game"), new_);
}

TEST_F(EndToEnd, PatchconWithYesAndNoRegistryValueChangesNothing) {
  ASSERT_EQ(Run(std::string(PATCHBUILD_PROGRAM) +
                " --product Game --registry-key 'SOFTWARE\\Maker\\Game' --registry-value Path"
                " old new update.pat"),
            0) << Text("err");
  fs::create_directories(folder_ / "prefix");
  // Were it asked for a folder, the answer would name the game's.
  EXPECT_EQ(Run("WINEPREFIX='" + (folder_ / "prefix").string() + "' " + std::string(PATCHCON_PROGRAM) + " update.pat -yes",
                "game\n"),
            4) << Text("out") << Text("err");
  EXPECT_NE(Text("out").find("Error: the install folder of Game was not found: the registry "
                             "value SOFTWARE\\Maker\\Game\\Path is missing or names no folder.\n"),
            std::string::npos) << Text("out");
  EXPECT_EQ(Text("err").find("Enter directory"), std::string::npos) << Text("err");
  EXPECT_EQ(Read("game"), old_);
}

}  // namespace
}  // namespace deltaeng
