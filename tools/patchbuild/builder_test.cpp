#include "tools/patchbuild/builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>

#include "deltaeng/apply/engine.h"
#include "deltaeng/apply/seam_files.h"
#include "deltaeng/apply/engine_test_callback.h"
#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/decode/entry_data.h"
#include "deltaeng/format/patch_reader.h"
#include "deltaeng/testing/test_data.h"
#include "platform/conformance/sandbox.h"
#include "platform/file_system.h"
#include "platform/file_system_wrapper.h"
#include "platform/last_error.h"

namespace patchbuild {
namespace {

// The seed is fixed by the caller, so a failing test can be repeated with the same data.
std::string Random(size_t size, uint64_t seed) {
  const auto bytes = deltaeng::RandomBytes(size, seed);
  return std::string(bytes.begin(), bytes.end());
}

std::string Edited(const std::string& text, uint64_t seed) {
  const auto bytes = deltaeng::Edited({text.begin(), text.end()}, 0.02, seed);
  return std::string(bytes.begin(), bytes.end());
}

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string exe = Random(30000, 1), pak = Random(70000, 2);
    for (const char* folder : {"old", "old\\Data", "old\\Gone", "new", "new\\Data",
                               "new\\Data\\Added", "game", "game\\Data", "game\\Gone"})
      box_.MakeFolder(folder);
    for (const char* side : {"old", "game"}) {
      const std::string s = side;
      box_.WriteText(s + "\\Game.exe", exe);
      box_.WriteText(s + "\\Data\\main.pak", pak);
      box_.WriteText(s + "\\Data\\same.txt", "unchanged");
      box_.WriteText(s + "\\Gone\\old.txt", "to be deleted");
    }
    box_.WriteText("new\\Game.exe", Edited(exe, 3));
    box_.WriteText("new\\Data\\main.pak", Edited(pak, 4));
    box_.WriteText("new\\Data\\same.txt", "unchanged");
    box_.WriteText("new\\Data\\Added\\new.txt", "added");
    options_.old_paths = {box_.Path("old")};
    options_.new_path = box_.Path("new");
    options_.output = box_.Path("update.pat");
    options_.product = "Sample Game";
  }

  platform::Sandbox box_;
  BuildOptions options_;
};

TEST_F(BuilderTest, BuildsAPatchThatTheEngineApplies) {
  BuildSummary summary;
  std::string error;
  int progress_calls = 0;
  ASSERT_TRUE(BuildPatchFile(options_, [&](const std::string&, size_t, size_t, double) {
    ++progress_calls;
  }, &summary, &error)) << error;
  EXPECT_EQ(summary.changed, 2u);
  EXPECT_EQ(summary.added, 1u);
  EXPECT_EQ(summary.deleted, 1u);
  EXPECT_EQ(summary.unchanged, 1u);
  EXPECT_GT(progress_calls, 4);
  EXPECT_LT(summary.patch_bytes, 10000u);

  deltaeng::CallbackScript script;
  deltaeng::UseScript(&script);
  EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path("game") + "\"",
                                deltaeng::TestCallback), 0) << script.all();
  deltaeng::UseScript(nullptr);
  for (const char* file : {"Game.exe", "Data\\main.pak", "Data\\same.txt", "Data\\Added\\new.txt"})
    EXPECT_EQ(box_.ReadText(std::string("game\\") + file),
              box_.ReadText(std::string("new\\") + file)) << file;
  EXPECT_EQ(platform::Files().GetFileAttributes(box_.Path("game\\Gone\\old.txt")),
            platform::kInvalidFileAttributes);
  // The new version has no such folder, and the patch emptied it.
  EXPECT_EQ(platform::Files().GetFileAttributes(box_.Path("game\\Gone")),
            platform::kInvalidFileAttributes);
}

// The patch records the unchanged file too: a tree without it, or with
// another version of it, is refused before anything changes.
TEST_F(BuilderTest, AnUnchangedFileThatIsMissingOrChangedRefusesThePatch) {
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, nullptr, &summary, &error)) << error;
  const std::string exe = box_.ReadText("game\\Game.exe");
  for (bool missing : {true, false}) {
    if (missing)
      ASSERT_TRUE(platform::Files().DeleteFile(box_.Path("game\\Data\\same.txt")));
    else
      box_.WriteText("game\\Data\\same.txt", "unchangeD");
    deltaeng::CallbackScript script;
    deltaeng::UseScript(&script);
    EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path("game") + "\"",
                                  deltaeng::TestCallback), 5) << script.all();
    deltaeng::UseScript(nullptr);
    EXPECT_NE(script.all().find(box_.Path("game\\Data\\same.txt") +
                                (missing ? " is missing; the patch does not change it"
                                         : " is not the version that this patch expects")),
              std::string::npos) << script.all();
    EXPECT_EQ(box_.ReadText("game\\Game.exe"), exe);
  }
}

// Three old trees: an entry for each distinct old version of each file
// (one for versions that are alike), and the patch brings each tree, and
// a mix of their files, to the new one.
TEST_F(BuilderTest, OnePatchBringsEachOfSeveralOldTreesToTheNewOne) {
  const std::string exe = box_.ReadText("old\\Game.exe"), pak = box_.ReadText("old\\Data\\main.pak");
  for (const char* folder : {"older", "older\\Data", "older\\Gone", "newer", "newer\\Data",
                             "newer\\Data\\Added", "mix", "mix\\Data", "mix\\Data\\Added"})
    box_.MakeFolder(folder);
  box_.WriteText("older\\Game.exe", Edited(exe, 5));
  box_.WriteText("older\\Data\\main.pak", pak);
  box_.WriteText("older\\Data\\same.txt", "unchanged");
  box_.WriteText("older\\Gone\\old.txt", "to be deleted, older");
  box_.WriteText("newer\\Game.exe", box_.ReadText("new\\Game.exe"));
  box_.WriteText("newer\\Data\\main.pak", pak);
  box_.WriteText("newer\\Data\\same.txt", "unchanged");
  box_.WriteText("newer\\Data\\Added\\new.txt", "added, before");
  box_.WriteText("mix\\Game.exe", Edited(exe, 5));
  box_.WriteText("mix\\Data\\main.pak", box_.ReadText("new\\Data\\main.pak"));
  box_.WriteText("mix\\Data\\same.txt", "unchanged");
  box_.WriteText("mix\\Data\\Added\\new.txt", "added, before");
  options_.old_paths = {box_.Path("old"), box_.Path("older"), box_.Path("newer")};
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, nullptr, &summary, &error)) << error;
  EXPECT_EQ(summary.changed, 4u);  // Game.exe twice, main.pak once, new.txt
  EXPECT_EQ(summary.added, 1u);
  EXPECT_EQ(summary.deleted, 2u);
  EXPECT_EQ(summary.unchanged, 2u);  // same.txt once, Game.exe of "newer"
  const std::string patch = box_.ReadText("update.pat");
  deltaeng::MemoryReader reader(patch.data(), patch.size());
  deltaeng::PatchTable table;
  ASSERT_TRUE(deltaeng::ReadPatchTable(reader, &table).ok());
  std::map<std::string, std::string> operations;  // path: operations in order
  for (const deltaeng::PatchEntry& e : table.entries)
    operations[e.path] += "?DAXK"[static_cast<int>(e.operation)];
  const std::map<std::string, std::string> expected = {
      {"Game.exe", "DDK"}, {"Data\\main.pak", "D"}, {"Data\\same.txt", "K"},
      {"Gone\\old.txt", "XX"}, {"Data\\Added\\new.txt", "AD"}};
  EXPECT_EQ(operations, expected);
  for (const char* tree : {"old", "older", "newer", "mix"}) {
    deltaeng::CallbackScript script;
    deltaeng::UseScript(&script);
    EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path(tree) + "\"",
                                  deltaeng::TestCallback), 0) << tree << script.all();
    deltaeng::UseScript(nullptr);
    for (const char* file : {"Game.exe", "Data\\main.pak", "Data\\same.txt", "Data\\Added\\new.txt"})
      EXPECT_EQ(box_.ReadText(std::string(tree) + "\\" + file),
                box_.ReadText(std::string("new\\") + file)) << tree << " " << file;
    EXPECT_EQ(platform::Files().GetFileAttributes(box_.Path(std::string(tree) + "\\Gone")),
              platform::kInvalidFileAttributes) << tree;
  }
}

TEST_F(BuilderTest, ReportsWhatItCannotBuild) {
  const struct {
    const char* name;
    void (*change)(BuildOptions&, const platform::Sandbox&);
    std::string error;
  } cases[] = {
      {"no product", [](BuildOptions& o, const platform::Sandbox&) { o.product.clear(); },
       "the patch needs a product name"},
      {"value without key",
       [](BuildOptions& o, const platform::Sandbox&) { o.registry_value = "Path"; },
       "a registry value needs its key"},
      {"missing old", [](BuildOptions& o, const platform::Sandbox& b) { o.old_paths = {b.Path("none")}; },
       box_.Path("none") + " does not exist"},
      {"folder and file",
       [](BuildOptions& o, const platform::Sandbox& b) { o.new_path = b.Path("new\\Game.exe"); },
       "the old and the new versions must all be folders or all files"},
      {"patch over the new folder",
       [](BuildOptions& o, const platform::Sandbox& b) { o.output = b.Path("new"); },
       "the patch " + box_.Path("new") +
           " would overwrite the new version; give the patch another name"},
      {"patch over the old file, another letter case",
       [](BuildOptions& o, const platform::Sandbox& b) {
         o.old_paths = {b.Path("old\\Game.exe")};
         o.new_path = b.Path("new\\Game.exe");
         o.output = b.Path("OLD\\game.EXE");
       },
       "the patch " + box_.Path("OLD\\game.EXE") +
           " would overwrite the old version; give the patch another name"},
      {"patch inside the old folder, through ..",
       [](BuildOptions& o, const platform::Sandbox& b) {
         o.output = b.Path("new\\..\\old\\Data\\.\\update.pat");
       },
       "the patch " + box_.Path("new\\..\\old\\Data\\.\\update.pat") +
           " lies inside the folder of the old version, " + box_.Path("old") +
           "; write it elsewhere"},
      {"patch inside the second old folder",
       [](BuildOptions& o, const platform::Sandbox& b) {
         o.old_paths = {b.Path("game"), b.Path("old")};
         o.output = b.Path("old\\update.pat");
       },
       "the patch " + box_.Path("old\\update.pat") +
           " lies inside the folder of the old version, " + box_.Path("old") +
           "; write it elsewhere"},
      {"second old missing",
       [](BuildOptions& o, const platform::Sandbox& b) { o.old_paths = {b.Path("old"), b.Path("none")}; },
       box_.Path("none") + " does not exist"},
      {"second old a file",
       [](BuildOptions& o, const platform::Sandbox& b) {
         o.old_paths = {b.Path("old"), b.Path("game\\Game.exe")};
       },
       "the old and the new versions must all be folders or all files"},
      {"no old version", [](BuildOptions& o, const platform::Sandbox&) { o.old_paths.clear(); },
       "give at least one old version"},
      {"patch inside the new folder, written with slashes",
       [](BuildOptions& o, const platform::Sandbox& b) {
         o.output = b.Path("new/Data/update.pat");
       },
       "the patch " + box_.Path("new/Data/update.pat") +
           " lies inside the folder of the new version, " + box_.Path("new") +
           "; write it elsewhere"},
  };
  for (const auto& c : cases) {
    BuildOptions options = options_;
    c.change(options, box_);
    BuildSummary summary;
    std::string error;
    EXPECT_FALSE(BuildPatchFile(options, {}, &summary, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST_F(BuilderTest, PatchBesideAFolderOfASimilarNameIsWritten) {
  // "newer" begins with the letters of "new" but is not below it. A comparison of bare prefixes,
  // without regard to where a folder name ends, would refuse this output.
  box_.MakeFolder("newer");
  options_.output = box_.Path("newer\\update.pat");
  BuildSummary summary;
  std::string error;
  EXPECT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
}

// Files are compared in chunks of 1 MiB: a difference in any chunk, or in
// the size alone, makes an entry; files equal to the last byte, empty ones
// included, make none.
TEST_F(BuilderTest, FilesEqualToTheLastByteGetNoEntry) {
  // One byte more than a chunk, so the second chunk holds a single byte.
  const std::string big = Random((1 << 20) + 1, 7);
  std::string last_differs = big;
  // Flips one bit of the very last byte: the sizes and the whole first chunk stay equal, and the
  // difference shows in the second round alone.
  last_differs.back() ^= 1;
  const struct {
    const char* name;
    std::string old_text, new_text;
  } files[] = {
      {"empty.txt", "", ""},
      {"big.bin", big, big},
      {"last.bin", big, last_differs},
      {"longer.txt", "text", "text and more"},
  };
  for (const auto& f : files) {
    box_.WriteText(std::string("old\\") + f.name, f.old_text);
    box_.WriteText(std::string("new\\") + f.name, f.new_text);
  }
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
  // Besides Game.exe and main.pak changed, and same.txt equal.
  EXPECT_EQ(summary.changed, 4u);
  // These are same.txt, empty.txt and big.bin; last.bin and longer.txt are the two further changed
  // files.
  EXPECT_EQ(summary.unchanged, 3u);
}

TEST(KeyBelowLocalMachine, DropsTheNameOfTheRootKey) {
  const struct {
    const char* given;
    const char* key;
  } cases[] = {
      {"SOFTWARE\\Maker\\Game", "SOFTWARE\\Maker\\Game"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker", "SOFTWARE\\Maker"},
      {"hkey_local_machine\\SOFTWARE", "SOFTWARE"},
      {"HKLM\\SOFTWARE\\Maker", "SOFTWARE\\Maker"},
      {"HKLMSOFTWARE", "HKLMSOFTWARE"},
      {"HKEY_CURRENT_USER\\SOFTWARE", "HKEY_CURRENT_USER\\SOFTWARE"},
  };
  // A root name without its backslash, as in HKLMSOFTWARE, is part of an ordinary key name and
  // must stay. The same holds for another root key.
  for (const auto& c : cases) EXPECT_EQ(KeyBelowLocalMachine(c.given), c.key) << c.given;
}

// Writes fail once |budget| bytes are written.
class FullDisk : public platform::FileSystemWrapper {
 public:
  // Wraps the file system in place at construction, so it must be made before it is installed with
  // SetFiles.
  explicit FullDisk(uint64_t budget) : FileSystemWrapper(platform::Files()), budget_(budget) {}
  bool WriteFile(platform::Handle f, const void* b, uint32_t n, uint32_t* w) override {
    // A write that does not fit fails as a whole and uses up nothing. With a budget of 100, a
    // write of 60 bytes succeeds and leaves 40; another of 60 then fails, while one of 40 would
    // still pass.
    if (n > budget_) {
      *w = 0;
      platform::SetLastError(platform::kErrorDiskFull);
      return false;
    }
    budget_ -= n;
    return FileSystemWrapper::WriteFile(f, b, n, w);
  }

 private:
  uint64_t budget_;
};

TEST_F(BuilderTest, AFailedBuildLeavesTheOldPatchAndNoTemporaryFile) {
  box_.WriteText("update.pat", "the previous patch");
  FullDisk full(100);
  // The replacement serves the whole program, so it is taken out again right after the build,
  // before the checks read files and before |full| goes away.
  platform::FileSystem* previous = platform::SetFiles(&full);
  BuildSummary summary;
  std::string error;
  EXPECT_FALSE(BuildPatchFile(options_, {}, &summary, &error));
  platform::SetFiles(previous);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(box_.ReadText("update.pat"), "the previous patch");
  platform::FindData found;
  // The pattern covers the builder's temporary names, which add .~tmp and perhaps a number to the
  // output's name.
  const platform::Handle search = platform::Files().FindFirstFile(box_.Path("update.pat.~*"), &found);
  EXPECT_EQ(search, platform::kInvalidHandle) << found.name;
  if (search != platform::kInvalidHandle) platform::Files().FindClose(search);
}

// The large buffers come from reused memory: when one of them finds none,
// on the caller's thread or a helper's, the build ends by std::bad_alloc
// (which patchbuild tells) and leaves the old patch and no temporary file.
TEST_F(BuilderTest, RunningOutOfMemoryLeavesTheOldPatchAndNoTemporaryFile) {
  options_.threads = 4;
  BuildSummary summary;
  std::string error;
  deltaeng::FailMemoryAt(-1);
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
  const int takes = deltaeng::FailMemoryAt(-1);
  ASSERT_GT(takes, 0);
  for (int n = 0; n < takes; ++n) {
    box_.WriteText("update.pat", "the previous patch");
    deltaeng::FailMemoryAt(n);
    EXPECT_THROW(BuildPatchFile(options_, {}, &summary, &error), std::bad_alloc) << n;
    deltaeng::FailMemoryAt(-1);
    EXPECT_EQ(box_.ReadText("update.pat"), "the previous patch") << n;
    platform::FindData found;
    const platform::Handle search =
        platform::Files().FindFirstFile(box_.Path("update.pat.~*"), &found);
    EXPECT_EQ(search, platform::kInvalidHandle) << n << ": " << found.name;
    if (search != platform::kInvalidHandle) platform::Files().FindClose(search);
  }
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(BuilderTest, KeepsTheSmallestMethodForEachFile) {
  // "old" and "game" are generated with equal arguments and so must come out alike; for "new" the
  // second argument alone differs.
  box_.WriteText("old\\Game.exe", Text(deltaeng::CodeLike(60000, 0, 5)));
  box_.WriteText("game\\Game.exe", Text(deltaeng::CodeLike(60000, 0, 5)));
  box_.WriteText("new\\Game.exe", Text(deltaeng::CodeLike(60000, 32, 5)));
  // Programs rebuilt with code inserted: calls that all go to the start
  // match again as targets; calls that go to the start and nearby match
  // again once the old ones are adjusted to where the code moved.
  for (const auto& [name, local] : {std::make_pair("Tool.dll", false),
                                    std::make_pair("Lib.dll", true)}) {
    // Both programs take the same path through this loop and differ in the last argument, which
    // decides the transform expected of each further down.
    const std::string tool =
        Text(deltaeng::PeProgram(0x8664, deltaeng::X86Code(300, 0, 6, local)));
    for (const char* side : {"old", "game"}) box_.WriteText(std::string(side) + "\\" + name, tool);
    box_.WriteText(std::string("new\\") + name,
                   Text(deltaeng::PeProgram(0x8664, deltaeng::X86Code(300, 37, 6, local))));
  }
  // The texts are ten bytes long, so a delta or compression has next to nothing to save and the
  // plain method should win.
  for (const char* side : {"old", "game"}) box_.WriteText(std::string(side) + "\\readme.txt", "version 1\n");
  box_.WriteText("new\\readme.txt", "version 2\n");
  // Fifty thousand equal bytes shrink to almost nothing, which makes LZMA the clear choice for an
  // added file.
  box_.WriteText("new\\Data\\Added\\zeros.bin", std::string(50000, '\0'));
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;

  const std::string patch = box_.ReadText("update.pat");
  EXPECT_EQ(patch[8], deltaeng::kPatchVersion);
  deltaeng::MemoryReader reader(patch.data(), patch.size());
  deltaeng::PatchTable table;
  // Reads the table back as a patch reader does, so the entries are checked as stored and not as
  // the builder held them in memory.
  ASSERT_TRUE(deltaeng::ReadPatchTable(reader, &table).ok());
  const struct {
    const char* path;
    deltaeng::Method method;
    // The default lets entries without a transform leave it out; the two libraries name theirs.
    deltaeng::Transform transform = deltaeng::Transform::kNone;
  } expected[] = {
      {"Game.exe", deltaeng::Method::kCompact},
      {"Tool.dll", deltaeng::Method::kCompact, deltaeng::Transform::kX86Branches},
      {"Lib.dll", deltaeng::Method::kCompact, deltaeng::Transform::kX86References},
      {"readme.txt", deltaeng::Method::kPlain},
      {"Data\\Added\\new.txt", deltaeng::Method::kPlain},
      {"Data\\Added\\zeros.bin", deltaeng::Method::kLzma},
  };
  for (const auto& e : expected) {
    const auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                                    [&](const deltaeng::PatchEntry& x) { return x.path == e.path; });
    // Stops the test when the entry is missing, because the lines below use the iterator.
    ASSERT_NE(entry, table.entries.end()) << e.path;
    EXPECT_EQ(entry->method, e.method) << e.path;
    EXPECT_EQ(entry->transform, e.transform) << e.path;
  }
  EXPECT_LT(summary.patch_bytes, 20000u);

  deltaeng::CallbackScript script;
  deltaeng::UseScript(&script);
  // The methods above are of use only if the engine can undo them, so the same patch is applied
  // and the results are compared.
  EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path("game") + "\"",
                                deltaeng::TestCallback), 0) << script.all();
  deltaeng::UseScript(nullptr);
  for (const char* file : {"Game.exe", "Tool.dll", "Lib.dll", "readme.txt", "Data\\main.pak", "Data\\Added\\zeros.bin"})
    EXPECT_EQ(box_.ReadText(std::string("game\\") + file),
              box_.ReadText(std::string("new\\") + file)) << file;

  // The candidates are made side by side; the patch does not depend on
  // how many threads make them.
  for (unsigned threads : {1u, 2u, 5u}) {
    // The first patch was built with the default number of threads. One thread, two and five must
    // each give the same bytes.
    options_.threads = threads;
    options_.output = box_.Path("threads.pat");
    ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
    // Compared inside EXPECT_TRUE, so a mismatch does not print two binary patches.
    EXPECT_TRUE(box_.ReadText("threads.pat") == patch) << threads << " threads";
  }
}

TEST_F(BuilderTest, BuildsFromTwoFiles) {
  options_.old_paths = {box_.Path("old\\Game.exe")};
  options_.new_path = box_.Path("new\\Game.exe");
  options_.file_name = "Bin\\Game.exe";
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
  EXPECT_EQ(summary.changed, 1u);
  box_.MakeFolder("game\\Bin");
  box_.WriteText("game\\Bin\\Game.exe", box_.ReadText("old\\Game.exe"));
  deltaeng::CallbackScript script;
  deltaeng::UseScript(&script);
  EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path("game") + "\"",
                                deltaeng::TestCallback), 0) << script.all();
  deltaeng::UseScript(nullptr);
  EXPECT_EQ(box_.ReadText("game\\Bin\\Game.exe"), box_.ReadText("new\\Game.exe"));
}

// Files whose delta would need more than the budget: matched in bounded
// memory, written as method 3 in version 3, the same on any number of
// threads, and applied by the engine; an added file larger than a quarter
// of the budget is packed as it is read.
TEST_F(BuilderTest, FilesBeyondTheBudgetAreMatchedInBoundedMemory) {
  const std::string archive = Random(14 << 20, 20);
  std::string edited = archive;
  edited.insert(5 << 20, Random(300000, 21));
  edited.erase(9 << 20, 200000);
  for (size_t at = 1000; at < edited.size(); at += 1 << 20) edited[at] ^= 0x55;
  for (const char* side : {"old", "game"}) box_.WriteText(std::string(side) + "\\Data\\main.pak", archive);
  box_.WriteText("new\\Data\\main.pak", edited);
  const std::string movie = Random(65 << 20, 22);  // packed already: stored as it is
  box_.WriteText("new\\Data\\Added\\movie.bin", movie);
  options_.memory = uint64_t(256) << 20;
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
  EXPECT_EQ(summary.changed, 2u);
  EXPECT_EQ(summary.added, 2u);
  EXPECT_LT(summary.patch_bytes, movie.size() + 1000000);  // the movie and the archive's edits

  const std::string patch = box_.ReadText("update.pat");
  EXPECT_EQ(patch[8], deltaeng::kPatchVersion);
  deltaeng::MemoryReader reader(patch.data(), patch.size());
  deltaeng::PatchTable table;
  ASSERT_TRUE(deltaeng::ReadPatchTable(reader, &table).ok());
  for (const char* path : {"Data\\main.pak", "Data\\Added\\movie.bin"}) {
    const auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                                    [&](const deltaeng::PatchEntry& x) { return x.path == path; });
    ASSERT_NE(entry, table.entries.end()) << path;
    EXPECT_EQ(entry->method, deltaeng::Method::kBlocks) << path;
  }
  for (unsigned threads : {1u, 8u}) {
    options_.threads = threads;
    options_.output = box_.Path("threads.pat");
    ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
    EXPECT_TRUE(box_.ReadText("threads.pat") == patch) << threads << " threads";
  }

  deltaeng::CallbackScript script;
  deltaeng::UseScript(&script);
  EXPECT_EQ(deltaeng::RunEngine(" \"" + box_.Path("update.pat") + "\" \"" + box_.Path("game") + "\"",
                                deltaeng::TestCallback), 0) << script.all();
  deltaeng::UseScript(nullptr);
  for (const char* file : {"Game.exe", "Data\\main.pak", "Data\\Added\\movie.bin"})
    EXPECT_TRUE(box_.ReadText(std::string("game\\") + file) ==
                box_.ReadText(std::string("new\\") + file)) << file;
}

// Writes a sparse file of |size| bytes through the seam: zeros but for
// |pieces| (offset and bytes).
bool WriteSparse(const std::string& path, uint64_t size,
                 const std::vector<std::pair<uint64_t, std::string>>& pieces) {
  platform::FileSystem& files = platform::Files();
  const platform::Handle file = files.CreateFile(path, platform::kGenericWrite, 0,
                                                 platform::kCreateAlways,
                                                 platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) return false;
  bool ok = true;
  auto write_at = [&](uint64_t offset, const std::string& bytes) {
    int32_t high = static_cast<int32_t>(offset >> 32);
    platform::SetLastError(platform::kErrorSuccess);
    const uint32_t low =
        files.SetFilePointer(file, static_cast<int32_t>(offset), &high, platform::kFileBegin);
    uint32_t written = 0;
    ok = ok &&
         (low != platform::kInvalidSetFilePointer ||
          platform::GetLastError() == platform::kErrorSuccess) &&
         files.WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &written) &&
         written == bytes.size();
  };
  for (const auto& [offset, bytes] : pieces) write_at(offset, bytes);
  write_at(size - 1, std::string(1, '\0'));
  return files.CloseHandle(file) && ok;
}

// A file of more than 4 GiB: the delta finds and copies bytes beyond 4 GiB,
// with seeks of more than 32 bits, and the engine applies it.
TEST_F(BuilderTest, PatchesAFileLargerThan4GiB) {
  const uint64_t old_size = (uint64_t(17) << 28) + 123;  // 4.25 GiB and a bit
  const uint64_t far = (uint64_t(4) << 30) + 7;
  const std::string near_bytes = Random(1 << 20, 10), far_bytes = Random(1 << 20, 11);
  for (const char* path : {"huge.old", "game\\huge.dat"})
    ASSERT_TRUE(WriteSparse(box_.Path(path), old_size, {{1 << 30, near_bytes}, {far, far_bytes}}));
  const std::string new_file = Edited(far_bytes, 12) + near_bytes + Random(5000, 13);
  box_.WriteText("huge.new", new_file);
  options_.old_paths = {box_.Path("huge.old")};
  options_.new_path = box_.Path("huge.new");
  options_.file_name = "huge.dat";
  options_.memory = uint64_t(256) << 20;
  BuildSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPatchFile(options_, {}, &summary, &error)) << error;
  EXPECT_LT(summary.patch_bytes, 200000u);  // both pieces found

  const std::string patch = box_.ReadText("update.pat");
  deltaeng::MemoryReader reader(patch.data(), patch.size());
  deltaeng::PatchTable table;
  ASSERT_TRUE(deltaeng::ReadPatchTable(reader, &table).ok());
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].method, deltaeng::Method::kBlocks);
  EXPECT_EQ(table.entries[0].old_size, old_size);

  deltaeng::CallbackScript script;
  deltaeng::UseScript(&script);
  EXPECT_EQ(deltaeng::RunEngine(" \"" + options_.output + "\" \"" + box_.Path("game") + "\"",
                                deltaeng::TestCallback), 0) << script.all();
  deltaeng::UseScript(nullptr);
  EXPECT_TRUE(box_.ReadText("game\\huge.dat") == new_file);
}

}  // namespace
}  // namespace patchbuild
