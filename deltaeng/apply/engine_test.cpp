#include "deltaeng/apply/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/engine_test_callback.h"
#include "deltaeng/apply/replace_at_restart.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/format/xxh64.h"
#include "deltaeng/testing/test_data.h"
#include "deltaeng/transforms/x86/x86_branches.h"
#include "deltaeng/transforms/x86/x86_references.h"
#include "platform/conformance/sandbox.h"
#include "platform/file_system.h"
#include "platform/file_system_wrapper.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "testing/crashing_files.h"
#include "testing/memory_file_system.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace deltaeng {
namespace {

using Tree = std::map<std::string, std::string>;  // relative path -> bytes

std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// One file of the test product, before and after the patch.
struct FileSpec {
  std::string path;
  std::optional<std::string> before, after;
};

std::vector<FileSpec> SampleFiles() {
  const std::string exe = Str(RandomBytes(20000, 21));
  const std::string map = Str(RandomBytes(9000, 22));
  return {
      {"Game.exe", exe, Str(Edited(Bytes(exe), 0.02, 23))},
      {"Data\\Maps\\level1.map", map, Str(Edited(Bytes(map), 0.1, 24))},
      {"Data\\New\\Intro\\intro.txt", std::nullopt, "Welcome to the new version.\n"},
      {"readme.txt", "Old readme.\n", std::nullopt},
      {"Data\\empty.dat", "", "now it has bytes"},
  };
}

Tree Side(const std::vector<FileSpec>& files, bool after) {
  Tree tree = {{"saves\\slot1.sav", "untouched by the patch"}};
  for (const FileSpec& f : files) {
    const auto& content = after ? f.after : f.before;
    if (content) tree[f.path] = *content;
  }
  return tree;
}

std::vector<uint8_t> MakePatch(const std::vector<FileSpec>& files,
                               const std::string& registry_key = "") {
  PatchTable table;
  table.product = "Sample Game";
  table.registry_key = registry_key;
  table.registry_value = registry_key.empty() ? "" : "Install Dir";
  std::vector<std::vector<uint8_t>> data;
  for (const FileSpec& f : files) {
    PatchEntry e;
    e.path = f.path;
    e.operation = !f.before ? Operation::kAdd : !f.after ? Operation::kDelete : Operation::kDelta;
    if (f.before) {
      e.old_size = f.before->size();
      e.old_hash = Xxh64::Of(f.before->data(), f.before->size());
    }
    if (f.after) {
      e.new_size = f.after->size();
      e.new_hash = Xxh64::Of(f.after->data(), f.after->size());
    }
    MemoryWriter delta;
    if (e.operation == Operation::kDelta)
      EncodeVcdiff(reinterpret_cast<const uint8_t*>(f.before->data()), f.before->size(),
                   reinterpret_cast<const uint8_t*>(f.after->data()), f.after->size(), delta);
    else if (e.operation == Operation::kAdd)
      delta.bytes = Bytes(*f.after);
    table.entries.push_back(e);
    data.push_back(delta.bytes);
  }
  return AssemblePatch(table, data);
}

// The disk as it is, but without waiting for flushes: these tests look at
// what the engine leaves, not at what a power loss would; CrashTest does.
class UnflushedFiles : public platform::FileSystemWrapper {
 public:
  UnflushedFiles() : FileSystemWrapper(platform::Files()) {}
  bool FlushFileBuffers(platform::Handle) override { return true; }
  bool FlushFolder(const std::string&) override { return true; }
  bool FlushFilesAndFolders(const std::vector<std::string>&,
                            const std::vector<std::string>&) override {
    return true;
  }
  bool MoveFileEx(const std::string& from, const std::string& to, uint32_t flags) override {
    return FileSystemWrapper::MoveFileEx(from, to, flags & ~platform::kMoveFileWriteThrough);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScript(&script_);
    previous_files_ = platform::SetFiles(&unflushed_);
  }
  void TearDown() override {
    platform::SetFiles(previous_files_);
    UseScript(nullptr);
  }

  std::string Game() const { return box_.Path(game_); }

  void Lay(const Tree& tree) {
    RemoveBelow(Game());
    platform::Files().RemoveDirectory(Game());
    box_.MakeFolder(game_);
    for (const auto& [path, bytes] : tree) {
      for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        platform::Files().CreateDirectory(Game() + "\\" + path.substr(0, at));
      box_.WriteText(game_ + "\\" + path, bytes);
    }
  }

  void PutPatch(const std::vector<uint8_t>& bytes) {
    box_.WriteText("update.pat", Str(bytes));
  }

  // Every file below the install folder, temporary ones included.
  Tree Snapshot() { Tree tree; Collect(Game(), "", &tree); return tree; }

  int32_t Run(const std::string& tail) {
    script_.messages.clear();
    script_.lines.clear();
    return RunEngine(tail, TestCallback);
  }
  std::string PatchAndFolder() const {
    return " \"" + box_.Path("update.pat") + "\" \"" + Game() + "\"";
  }

  platform::Sandbox box_;
  std::string game_ = "game";  // the install folder in the sandbox
  CallbackScript script_;

 private:
  UnflushedFiles unflushed_;
  platform::FileSystem* previous_files_ = nullptr;

  void Collect(const std::string& folder, const std::string& prefix, Tree* tree) {
    platform::FindData found;
    platform::FileSystem& files = platform::Files();
    const platform::Handle search = files.FindFirstFile(folder + "\\*", &found);
    if (search == platform::kInvalidHandle) return;
    do {
      if (found.name == "." || found.name == "..") continue;
      if (found.attributes & platform::kFileAttributeDirectory)
        Collect(folder + "\\" + found.name, prefix + found.name + "\\", tree);
      else
        (*tree)[prefix + found.name] = box_.ReadText(
            folder.substr(box_.Root().size() + 1) + "\\" + found.name);
    } while (files.FindNextFile(search, &found));
    files.FindClose(search);
  }
  void RemoveBelow(const std::string& folder) {
    platform::FindData found;
    platform::FileSystem& files = platform::Files();
    const platform::Handle search = files.FindFirstFile(folder + "\\*", &found);
    if (search == platform::kInvalidHandle) return;
    do {
      const std::string path = folder + "\\" + found.name;
      if (found.name == "." || found.name == "..") continue;
      if (found.attributes & platform::kFileAttributeDirectory) {
        RemoveBelow(path);
        files.RemoveDirectory(path);
      } else {
        files.SetFileAttributes(path, platform::kFileAttributeNormal);
        files.DeleteFile(path);
      }
    } while (files.FindNextFile(search, &found));
    files.FindClose(search);
  }
};

TEST_F(EngineTest, AppliesChangesAdditionsAndDeletions) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
  const std::string g = Game();
  EXPECT_EQ(script_.all(),
            "1: DELTAENG patch engine 1.0\n"
            "12: \n"
            "9: Patching Sample Game in " + g + "\n"
            "2: Checking 5 files in " + g + "\n"
            "2: Building Game.exe\n"
            "2: Building Data\\Maps\\level1.map\n"
            "2: Building Data\\New\\Intro\\intro.txt\n"
            "2: Building Data\\empty.dat\n"
            "2: Replacing files\n"
            "27: Game.exe -> " + g + "\\Game.exe (sRb)\n"
            "27: Data\\Maps\\level1.map -> " + g + "\\Data\\Maps\\level1.map (sRb)\n"
            "27: Data\\New\\Intro\\intro.txt -> " + g + "\\Data\\New\\Intro\\intro.txt (sRb)\n"
            "27: readme.txt -> NULL (sRb)\n"
            "27: Data\\empty.dat -> " + g + "\\Data\\empty.dat (sRb)\n"
            "11: Patch complete: 3 changed, 1 added, 1 deleted, 0 already up to date.\n");
}

// Files of the user's that bear the helper names, in any letter case: the
// run takes the next free names and leaves them alone.
TEST_F(EngineTest, HelperNamesTakenByOtherFilesAreLeftAlone) {
  const auto files = SampleFiles();
  Tree strays = {{"Game.exe.~new", "mine 1"},
                 {"GAME.EXE.~OLD", "mine 2"},
                 {"game.exe.~old1", "mine 3"},
                 {"Data\\Maps\\LEVEL1.MAP.~NEW", "mine 4"},
                 {"README.TXT.~old", "mine 5"}};
  Tree before = Side(files, false), after = Side(files, true);
  before.insert(strays.begin(), strays.end());
  after.insert(strays.begin(), strays.end());
  Lay(before);
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), after);
}

TEST_F(EngineTest, ASecondRunChangesNothingAndSaysSo) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  ASSERT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
  EXPECT_NE(script_.all().find("27: readme.txt -> NULL (Srb)\n"), std::string::npos);
  EXPECT_NE(script_.all().find("11: Nothing to do: every file of this patch is already up to date.\n"),
            std::string::npos) << script_.all();
  EXPECT_EQ(script_.all().find("Building"), std::string::npos);
}

TEST_F(EngineTest, PatchesWhatIsOldAndSkipsWhatIsNew) {
  const auto files = SampleFiles();
  Tree half = Side(files, false);
  half["Game.exe"] = *files[0].after;
  Lay(half);
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
  EXPECT_NE(script_.all().find("(Srb)"), std::string::npos);
  EXPECT_NE(script_.all().find("11: Patch complete: 2 changed, 1 added, 1 deleted, 1 already up to date.\n"),
            std::string::npos) << script_.all();
}

TEST_F(EngineTest, RefusesFilesThatAreNeitherOldNorNew) {
  const auto files = SampleFiles();
  const Tree before = Side(files, false);
  const struct {
    const char* name;
    const char* path;
    std::optional<std::string> content;
    const char* error;
  } cases[] = {
      {"changed by the user", "Game.exe", std::string("something else"),
       "Game.exe is neither the version that this patch updates nor the new one."},
      {"missing", "Game.exe", std::nullopt, "Game.exe is missing."},
      {"added file already there", "Data\\New\\Intro\\intro.txt", std::string("mine"),
       "intro.txt exists already and is not the version that this patch adds."},
      {"deleted file changed", "readme.txt", std::string("edited readme"),
       "readme.txt is not the version that this patch deletes."},
  };
  PutPatch(MakePatch(files));
  for (const auto& c : cases) {
    Tree tree = before;
    if (c.content) tree[c.path] = *c.content; else tree.erase(c.path);
    Lay(tree);
    EXPECT_EQ(Run(PatchAndFolder()), kResultFilesDiffer) << c.name;
    EXPECT_EQ(Snapshot(), tree) << c.name;
    EXPECT_NE(script_.all().find(c.error), std::string::npos) << c.name << "\n" << script_.all();
  }
}

TEST_F(EngineTest, RefusesAFolderWhereAFileShouldBe) {
  const auto files = SampleFiles();
  Tree tree = Side(files, false);
  tree.erase("Game.exe");
  Lay(tree);
  ASSERT_TRUE(platform::Files().CreateDirectory(Game() + "\\Game.exe"));
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder()), kResultFilesDiffer);
  EXPECT_NE(script_.all().find("Game.exe is a folder, not a file."), std::string::npos)
      << script_.all();
  EXPECT_EQ(Snapshot(), tree);
}

TEST_F(EngineTest, RefusesPathsLeadingOutsideBeforeChangingAnything) {
  for (const char* path : {"..\\escaped.txt", "Data\\..\\..\\escaped.txt", "C:\\escaped.txt",
                           "\\escaped.txt", "Data/../../escaped.txt", ".. \\escaped.txt"}) {
    auto files = SampleFiles();
    files.push_back({path, std::nullopt, "outside"});
    Lay(Side(SampleFiles(), false));
    PutPatch(MakePatch(files));
    EXPECT_EQ(Run(PatchAndFolder()), kResultUnsafePath) << path;
    EXPECT_EQ(Snapshot(), Side(SampleFiles(), false)) << path;
    EXPECT_EQ(platform::Files().GetFileAttributes(box_.Path("escaped.txt")),
              platform::kInvalidFileAttributes) << path;
    EXPECT_NE(script_.all().find("which is refused"), std::string::npos) << script_.all();
  }
}

// Every cut and every flipped byte of a patch: the engine reports damage
// and changes nothing, or (for a byte that does not matter) applies it
// correctly. It never leaves a wrong or half-patched tree.
TEST_F(EngineTest, DamagedPatchesChangeNothing) {
  const std::vector<FileSpec> files = {
      {"Game.exe", Str(RandomBytes(600, 31)), Str(Edited(RandomBytes(600, 31), 0.05, 32))},
      {"new.txt", std::nullopt, "new"},
      {"old.txt", "old", std::nullopt}};
  const std::vector<uint8_t> patch = MakePatch(files);
  const Tree before = Side(files, false), after = Side(files, true);
  Lay(before);
  int damaged = 0, applied = 0;
  auto check = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    PutPatch(bytes);
    const int32_t result = Run(PatchAndFolder());
    const Tree now = Snapshot();
    if (result == kResultDone) {
      EXPECT_EQ(now, after) << what;
      ++applied;
      Lay(before);
    } else {
      EXPECT_EQ(result, kResultPatchDamaged) << what << "\n" << script_.all();
      EXPECT_EQ(now, before) << what;
      ++damaged;
    }
  };
  for (size_t length = 0; length < patch.size(); ++length)
    check(std::vector<uint8_t>(patch.begin(), patch.begin() + length), "cut at " + std::to_string(length));
  for (size_t at = 0; at < patch.size(); ++at) {
    std::vector<uint8_t> flipped = patch;
    flipped[at] ^= 0x10;
    check(flipped, "flip at " + std::to_string(at));
  }
  EXPECT_GT(damaged, static_cast<int>(patch.size() * 2 - 20));
  EXPECT_LT(applied, 20);
}

// A program whose delta is made under each x86 transform: applied with the
// transform's parameters as they are; refused with result 3 and nothing
// changed when they are damaged in any way.
TEST_F(EngineTest, AppliesTransformedDeltasAndRefusesDamagedParameters) {
  const std::vector<uint8_t> old_code = X86Code(60, 0, 41), new_code = X86Code(60, 9, 41);
  const std::vector<uint8_t> old_file = PeProgram(0x14C, old_code);
  const std::vector<uint8_t> new_file = PeProgram(0x14C, new_code);
  const CodeRanges old_ranges = {{0x400, uint32_t(old_code.size())}};
  const CodeRanges new_ranges = {{0x400, uint32_t(new_code.size())}};
  ReferenceMap map;
  map.code = {{0x400, uint32_t(old_code.size()), 0x1000}};
  map.stretches = {{0x1000, 0x800, 0}, {0x1800, 0x10000, 9}};
  // Each transform's delta, between the files as it shows them.
  auto delta = [](std::vector<uint8_t> before, std::vector<uint8_t> after, auto transform) {
    transform(before, after);
    MemoryWriter out;
    EncodeVcdiff(before.data(), before.size(), after.data(), after.size(), out);
    return out.bytes;
  };
  const std::vector<uint8_t> branches_delta =
      delta(old_file, new_file, [&](std::vector<uint8_t>& before, std::vector<uint8_t>& after) {
        TransformX86Branches(old_ranges, 0, before.data(), before.size(),
                             BranchDirection::kToAbsolute);
        TransformX86Branches(new_ranges, 0, after.data(), after.size(),
                             BranchDirection::kToAbsolute);
      });
  const std::vector<uint8_t> mapped_delta =
      delta(old_file, new_file, [&](std::vector<uint8_t>& before, std::vector<uint8_t>&) {
        AdjustX86References(map, 0, before.data(), before.size());
      });
  // The patch whose entry's data is |head|, then |data|.
  auto patch = [&](Transform transform, const std::string& head,
                   const std::vector<uint8_t>& data) {
    PatchTable table;
    table.product = "Sample Game";
    PatchEntry e;
    e.path = "Game.exe";
    e.transform = transform;
    e.old_size = old_file.size();
    e.old_hash = Xxh64::Of(old_file.data(), old_file.size());
    e.new_size = new_file.size();
    e.new_hash = Xxh64::Of(new_file.data(), new_file.size());
    table.entries.push_back(e);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return AssemblePatch(table, {bytes});
  };
  const uint32_t end = uint32_t(old_file.size());
  const std::string ranges = EncodeCodeRanges(old_ranges, new_ranges);
  std::string too_many_ranges = ranges, unknown_kind = EncodeReferenceMap(map);
  too_many_ranges[3] = char(0x80);
  unknown_kind[0] = 2;
  ReferenceMap unordered = map, past_the_end = map;
  std::swap(unordered.stretches[0], unordered.stretches[1]);
  past_the_end.code[0].size = end - 0x3FF;
  const Transform kBranches = Transform::kX86Branches, kMap = Transform::kX86References;
  const std::vector<uint8_t> none;
  const struct {
    const char* what;
    Transform transform;
    std::string head;
    const std::vector<uint8_t>& data;
    const char* message;  // null: applied
  } cases[] = {
      {"branches", kBranches, ranges, branches_delta, nullptr},
      {"ranges out of order", kBranches,
       EncodeCodeRanges({{0x800, 0x10}, {0x400, 0x10}}, new_ranges), branches_delta, "code range"},
      {"ranges overlapping", kBranches,
       EncodeCodeRanges({{0x400, 0x20}, {0x410, 0x20}}, new_ranges), branches_delta, "code range"},
      {"range beyond the file", kBranches, EncodeCodeRanges({{0x400, end - 0x3FF}}, new_ranges),
       branches_delta, "code range"},
      {"range count too big", kBranches, too_many_ranges, branches_delta, "too many code ranges"},
      {"ranges truncated", kBranches, ranges.substr(0, 10), none,
       "code ranges of a delta are cut off"},
      {"map", kMap, EncodeReferenceMap(map), mapped_delta, nullptr},
      {"map of an unknown kind", kMap, unknown_kind, mapped_delta, "reference map"},
      {"map with stretches out of order", kMap, EncodeReferenceMap(unordered), mapped_delta,
       "moved stretch"},
      {"map with code beyond the file", kMap, EncodeReferenceMap(past_the_end), mapped_delta,
       "code range"},
      {"map truncated", kMap, EncodeReferenceMap(map).substr(0, 20), none, "is cut off"},
  };
  const Tree old_tree = {{"Game.exe", Str(old_file)}}, new_tree = {{"Game.exe", Str(new_file)}};
  for (const auto& c : cases) {
    Lay(old_tree);
    PutPatch(patch(c.transform, c.head, c.data));
    const int32_t result = Run(PatchAndFolder());
    if (!c.message) {
      EXPECT_EQ(result, kResultDone) << c.what << "\n" << script_.all();
      EXPECT_EQ(Snapshot(), new_tree) << c.what;
      continue;
    }
    EXPECT_EQ(result, kResultPatchDamaged) << c.what << "\n" << script_.all();
    EXPECT_NE(script_.all().find(c.message), std::string::npos) << c.what << "\n" << script_.all();
    EXPECT_EQ(Snapshot(), old_tree) << c.what;
  }
}

TEST_F(EngineTest, AnAbortAtAnyCallLeavesEverythingAsItWas) {
  const auto files = SampleFiles();
  PutPatch(MakePatch(files));
  Lay(Side(files, false));
  ASSERT_EQ(Run(PatchAndFolder()), kResultDone);
  const size_t calls = script_.messages.size();
  ASSERT_EQ(script_.messages.back(), 11u);
  for (size_t k = 0; k < calls; ++k) {
    Lay(Side(files, false));
    script_.null_at_call = static_cast<int>(k);
    EXPECT_EQ(Run(PatchAndFolder()), kResultAborted) << "null at call " << k;
    EXPECT_EQ(script_.messages.size(), k + 1) << "the engine went on after the null answer";
    // Only the closing summary comes after the patch is complete.
    EXPECT_EQ(Snapshot(), Side(files, k + 1 == calls)) << "null at call " << k;
  }
}

// Fails one kind of file call at its n-th use, counting from the first
// call of the run.
class FailingFiles : public platform::FileSystemWrapper {
 public:
  enum Call { kWrite, kCreate, kMove, kCreateFolder, kLink, kFlush };
  FailingFiles(Call call, int fail_at)
      : FileSystemWrapper(platform::Files()), call_(call), fail_at_(fail_at) {}
  int count() const { return count_; }

  bool WriteFile(platform::Handle f, const void* b, uint32_t n, uint32_t* w) override {
    if (Fails(kWrite)) { *w = 0; platform::SetLastError(platform::kErrorDiskFull); return false; }
    return FileSystemWrapper::WriteFile(f, b, n, w);
  }
  platform::Handle CreateFile(const std::string& p, uint32_t a, uint32_t s, uint32_t d,
                              uint32_t f) override {
    if (d == platform::kCreateNew && Fails(kCreate)) {
      platform::SetLastError(platform::kErrorAccessDenied);
      return platform::kInvalidHandle;
    }
    return FileSystemWrapper::CreateFile(p, a, s, d, f);
  }
  bool MoveFile(const std::string& from, const std::string& to) override {
    if (Fails(kMove)) { platform::SetLastError(platform::kErrorSharingViolation); return false; }
    return FileSystemWrapper::MoveFile(from, to);
  }
  bool MoveFileEx(const std::string& from, const std::string& to, uint32_t flags) override {
    if (Fails(kMove)) { platform::SetLastError(platform::kErrorSharingViolation); return false; }
    return FileSystemWrapper::MoveFileEx(from, to, flags);
  }
  bool CreateHardLink(const std::string& path, const std::string& existing) override {
    if (Fails(kLink)) { platform::SetLastError(platform::kErrorDiskFull); return false; }
    return FileSystemWrapper::CreateHardLink(path, existing);
  }
  bool FlushFileBuffers(platform::Handle f) override {
    if (Fails(kFlush)) { platform::SetLastError(platform::kErrorWriteFault); return false; }
    return FileSystemWrapper::FlushFileBuffers(f);
  }
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override {
    // A flush of written files; the last flush, of folders only, comes once
    // the patch is complete and only keeps the journal when it fails.
    if (!files.empty() && Fails(kFlush)) {
      platform::SetLastError(platform::kErrorWriteFault);
      return false;
    }
    return FileSystemWrapper::FlushFilesAndFolders(files, folders);
  }
  bool CreateDirectory(const std::string& p) override {
    if (Fails(kCreateFolder)) { platform::SetLastError(platform::kErrorDiskFull); return false; }
    return FileSystemWrapper::CreateDirectory(p);
  }

 private:
  bool Fails(Call call) { return call == call_ && count_++ == fail_at_; }
  Call call_;
  int fail_at_;
  int count_ = 0;
};

TEST_F(EngineTest, AFailingFileCallLeavesEverythingAsItWas) {
  auto files = SampleFiles();
  // A file big enough to be written in several pieces.
  const std::string big = Str(RandomBytes(3u << 20, 41));
  files.push_back({"Data\\big.pak", big, Str(Edited(Bytes(big), 0.01, 42))});
  PutPatch(MakePatch(files));
  // The result follows the error of the call: a full disk (FailingFiles
  // fails writes, folders and links so), a file in use (moves), or
  // another reason.
  const struct {
    FailingFiles::Call call;
    EngineResult result;
  } cases[] = {
      {FailingFiles::kWrite, kResultNoRoom},         {FailingFiles::kCreate, kResultFileFailed},
      {FailingFiles::kMove, kResultFileInUse},       {FailingFiles::kCreateFolder, kResultNoRoom},
      {FailingFiles::kLink, kResultNoRoom},          {FailingFiles::kFlush, kResultFileFailed},
  };
  for (const auto& [call, expected] : cases) {
    // A run that fails nothing counts the calls of each kind.
    Lay(Side(files, false));
    FailingFiles counter(call, -1);
    platform::FileSystem* previous = platform::SetFiles(&counter);
    ASSERT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
    platform::SetFiles(previous);
    ASSERT_GT(counter.count(), 0) << call;
    for (int n = 0; n < counter.count(); ++n) {
      Lay(Side(files, false));
      FailingFiles failing(call, n);
      previous = platform::SetFiles(&failing);
      const int32_t result = Run(PatchAndFolder());
      platform::SetFiles(previous);
      EXPECT_EQ(result, expected) << "call " << call << " failing at " << n << "\n"
                                  << script_.all();
      EXPECT_EQ(Snapshot(), Side(files, false)) << "call " << call << " failing at " << n
                                                << "\n" << script_.all();
    }
  }
}

// The engine's large buffers (the survey's hashes, the decoders', the new
// files') come from reused memory: when one of them finds none, the run
// ends as after any failure, with the files as they were, no helper file
// and no journal left, and the reason told.
TEST_F(EngineTest, RunningOutOfMemoryLeavesEverythingAsItWas) {
  const auto files = SampleFiles();
  PutPatch(MakePatch(files));
  const struct {
    const char* options;
    const char* text;
  } cases[] = {
      {"", "4: Error: there is not enough memory to apply the patch.\n"},
      {" -check", "4: Error: there is not enough memory to check the patch.\n"},
  };
  for (const auto& [options, text] : cases) {
    Lay(Side(files, false));
    FailMemoryAt(-1);
    ASSERT_EQ(Run(PatchAndFolder() + options), kResultDone) << script_.all();
    const int takes = FailMemoryAt(-1);
    ASSERT_GT(takes, 0) << options;
    for (int n = 0; n < takes; ++n) {
      Lay(Side(files, false));
      FailMemoryAt(n);
      const int32_t result = Run(PatchAndFolder() + options);
      FailMemoryAt(-1);
      EXPECT_EQ(result, kResultFileFailed) << options << " at " << n << "\n" << script_.all();
      EXPECT_NE(script_.all().find(text), std::string::npos)
          << options << " at " << n << "\n" << script_.all();
      EXPECT_EQ(Snapshot(), Side(files, false)) << options << " at " << n;
    }
  }
}

// No exception gets out of the entry into the program that loaded the
// engine: one that nothing caught before ends the run with result 7 and
// its reason.
TEST_F(EngineTest, TheEntryEndsARunThatRanOutOfMemoryWhereNothingCaughtIt) {
  script_.throw_at_call = 0;  // the banner
  const std::string tail = PatchAndFolder();
  EXPECT_EQ(EngineEntry(tail.c_str(), TestCallback, kEngineInterfaceVersion), kResultFileFailed);
  EXPECT_EQ(script_.all(), "4: Error: there is not enough memory to run the patch engine.\n");
}

// Names as long as a name (255) or a path (259 characters, on Windows) may
// be: the helper files beside them must not be longer.
TEST_F(EngineTest, PatchesFilesWithNamesAtTheLengthLimit) {
  const size_t room = std::min<size_t>(253, 259 - Game().size() - 1);
  const std::string changed(room, 'c'), deleted = std::string(room - 1, 'd') + "x";
  const std::string exe = Str(RandomBytes(5000, 61));
  const std::vector<FileSpec> files = {
      {changed, exe, Str(Edited(Bytes(exe), 0.05, 62))},
      {deleted, "old", std::nullopt},
  };
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
}

TEST_F(EngineTest, RefusesAReadOnlyFileBeforeChangingAnything) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  platform::Files().SetFileAttributes(Game() + "\\readme.txt", platform::kFileAttributeReadonly);
  EXPECT_EQ(Run(PatchAndFolder()), kResultFileReadOnly);
  EXPECT_NE(script_.all().find("readme.txt is read-only"), std::string::npos) << script_.all();
  platform::Files().SetFileAttributes(Game() + "\\readme.txt", platform::kFileAttributeNormal);
  EXPECT_EQ(Snapshot(), Side(files, false));
}

// A program that runs from the install folder, this test's own: Windows
// replaces it at its next start, after the reboot notice; the Linux
// stand-in cannot, and the patch fails without changing anything.
TEST_F(EngineTest, AProgramInUseIsReplacedAtTheNextStartOrFailsThePatch) {
  const std::string self = ENGINE_TEST_PROGRAM;
  std::ifstream program(self, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(program), {}};
  ASSERT_FALSE(bytes.empty());
  PutPatch(MakePatch({{self, bytes, bytes + "appended"}}));
  const int32_t result = Run(" \"" + box_.Path("update.pat") + "\" .");
  std::ifstream after(self, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
  const std::string waiting = self + ".~new";
  if (CanReplaceAtRestart()) {
    EXPECT_EQ(result, kResultDoneAtRestart) << script_.all();
    EXPECT_NE(script_.all().find("27: " + self + " -> "), std::string::npos) << script_.all();
    EXPECT_NE(script_.all().find(" (srB)\n26: \n11: Patch complete"), std::string::npos)
        << script_.all();
    // The new version waits; without it the replacement at the next start
    // finds nothing to do.
    EXPECT_TRUE(platform::Files().DeleteFile(waiting));
  } else {
    EXPECT_EQ(result, kResultFileInUse) << script_.all();
    EXPECT_NE(script_.all().find(self + " is in use; close the program that uses it and try again."),
              std::string::npos) << script_.all();
    EXPECT_EQ(platform::Files().GetFileAttributes(waiting), platform::kInvalidFileAttributes);
  }
}

TEST_F(EngineTest, ChecksWithoutChanging) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder() + " -check"), kResultDone);
  EXPECT_EQ(Snapshot(), Side(files, false));
  EXPECT_NE(script_.all().find("10: readme.txt: would be deleted\n"), std::string::npos);
  EXPECT_NE(script_.all().find("11: Check complete: 5 of 5 files would change; nothing was changed.\n"),
            std::string::npos) << script_.all();
}

TEST_F(EngineTest, AsksForAMissingPatchFileAgain) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  script_.patch_files = {box_.Path("nothing here.pat"), box_.Path("update.pat")};
  EXPECT_EQ(Run(" \"" + box_.Path("missing.pat") + "\" \"" + Game() + "\""), kResultDone)
      << script_.all();
  EXPECT_EQ(std::count(script_.messages.begin(), script_.messages.end(), 13u), 2);
  EXPECT_EQ(Snapshot(), Side(files, true));

  Lay(Side(files, false));
  script_.null_at_call = 2;  // banner, character set, then the prompt
  EXPECT_EQ(Run(" missing.pat \"" + Game() + "\""), kResultAborted);
  EXPECT_EQ(script_.messages.back(), 13u);
}

TEST_F(EngineTest, ReadsThePatchFromStandardInput) {
  const auto files = SampleFiles();
  for (bool pipe : {false, true}) {
    Lay(Side(files, false));
    script_.input = MakePatch(files);
    script_.input_is_pipe = pipe;
    EXPECT_EQ(Run(" - \"" + Game() + "\""), kResultDone) << script_.all();
    EXPECT_EQ(Snapshot(), Side(files, true)) << (pipe ? "pipe" : "file");
    EXPECT_EQ(script_.messages[2], 23u);
  }
}

TEST_F(EngineTest, AsksForTheFolderWhenNoneIsKnown) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  script_.folder = Game();
  EXPECT_EQ(Run(" \"" + box_.Path("update.pat") + "\""), kResultDone) << script_.all();
  EXPECT_NE(script_.all().find("20: Sample Game\n"), std::string::npos) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));

  script_.folder = box_.Path("no such folder");
  EXPECT_EQ(Run(" \"" + box_.Path("update.pat") + "\""), kResultNoFolder);
  EXPECT_NE(script_.all().find("does not exist"), std::string::npos);
}

// HKEY_LOCAL_MACHINE with one text value.
class OneValueRegistry : public platform::Registry {
 public:
  OneValueRegistry(std::string key, std::string name, std::string text)
      : key_(std::move(key)), name_(std::move(name)), text_(std::move(text)) {}
  uint32_t OpenKey(const std::string& sub_key, uint32_t, platform::RegistryKey* key) override {
    if (sub_key != key_) return platform::kErrorFileNotFound;
    *key = 1;
    return platform::kErrorSuccess;
  }
  uint32_t CreateKey(const std::string&, uint32_t, platform::RegistryKey*) override {
    return platform::kErrorAccessDenied;
  }
  uint32_t QueryValue(platform::RegistryKey, const std::string& name, uint32_t* type,
                      uint8_t* data, uint32_t* size) override {
    if (name != name_) return platform::kErrorFileNotFound;
    const uint32_t needed = static_cast<uint32_t>(text_.size() + 1);
    if (type != nullptr) *type = platform::kRegSz;
    if (data != nullptr && *size < needed) { *size = needed; return platform::kErrorMoreData; }
    if (data != nullptr) std::copy(text_.c_str(), text_.c_str() + needed, data);
    *size = needed;
    return platform::kErrorSuccess;
  }
  uint32_t SetValue(platform::RegistryKey, const std::string&, uint32_t, const uint8_t*,
                    uint32_t) override {
    return platform::kErrorAccessDenied;
  }
  uint32_t CloseKey(platform::RegistryKey) override { return platform::kErrorSuccess; }

 private:
  std::string key_, name_, text_;
};

TEST_F(EngineTest, ConfirmsTheFolderThatTheRegistryNames) {
  const auto files = SampleFiles();
  PutPatch(MakePatch(files, "SOFTWARE\\Maker\\Sample Game"));
  OneValueRegistry registry("SOFTWARE\\Maker\\Sample Game", "Install Dir", Game());
  platform::Registry* previous = platform::SetLocalMachine(&registry);
  const std::string patch = " \"" + box_.Path("update.pat") + "\"";
  const struct {
    const char* confirm;
    std::string folder;  // answer to the folder prompt, when asked
    const char* options;
    int prompts_19, prompts_20;
  } cases[] = {
      {"Y", "", "", 1, 0},
      {"yes", "", "", 1, 0},
      {"", "", " -yes", 0, 0},
      {"N", Game(), "", 1, 1},
      {"", Game(), "", 1, 1},
  };
  for (const auto& c : cases) {
    Lay(Side(files, false));
    script_.confirm = c.confirm;
    script_.folder = c.folder;
    EXPECT_EQ(Run(patch + c.options), kResultDone) << c.confirm << script_.all();
    EXPECT_EQ(Snapshot(), Side(files, true)) << c.confirm;
    EXPECT_EQ(std::count(script_.messages.begin(), script_.messages.end(), 19u), c.prompts_19);
    EXPECT_EQ(std::count(script_.messages.begin(), script_.messages.end(), 20u), c.prompts_20);
    if (c.prompts_19 > 0) {
      EXPECT_NE(script_.all().find("19: Sample Game at " + Game() + "\n"), std::string::npos);
    }
  }
  platform::SetLocalMachine(previous);
}

// Two patches of one update, each checked before either changes a file:
// one file that is neither version leaves the other patch's files alone.
TEST_F(EngineTest, SeveralPatchesAreOneRunAllOrNothing) {
  const auto files = SampleFiles();
  const std::vector<FileSpec> program(files.begin(), files.begin() + 1),
      data(files.begin() + 1, files.end());
  box_.WriteText("program.pat", Str(MakePatch(program)));
  box_.WriteText("data.pat", Str(MakePatch(data)));
  const std::string both = " \"" + box_.Path("program.pat") + "\" \"" + box_.Path("data.pat") +
                           "\" \"" + Game() + "\"";
  Tree changed = Side(files, false);
  changed["Data\\Maps\\level1.map"] = "a player's own map";
  Lay(changed);
  EXPECT_EQ(Run(both), kResultFilesDiffer) << script_.all();
  EXPECT_EQ(Snapshot(), changed);
  EXPECT_EQ(script_.all().find("Building"), std::string::npos) << script_.all();

  Lay(Side(files, false));
  EXPECT_EQ(Run(both), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
  EXPECT_NE(script_.all().find("2: Checking 5 files in "), std::string::npos) << script_.all();
  EXPECT_NE(script_.all().find("11: Patch complete: 3 changed, 1 added, 1 deleted, 0 already "
                               "up to date.\n"),
            std::string::npos) << script_.all();
}

// One patch for three old versions: each file takes the entry of the
// version it is at, whatever the versions of the others; a version that
// the patch does not know is refused, naming the versions it knows.
TEST_F(EngineTest, EachFileTakesTheEntryOfItsOldVersion) {
  const std::string v1 = Str(RandomBytes(20000, 31)), v2 = Str(Edited(Bytes(v1), 0.02, 32)),
                    v3 = Str(Edited(Bytes(v2), 0.02, 33)), now = Str(Edited(Bytes(v3), 0.02, 34));
  PutPatch(MakePatch({{"Game.exe", v1, now},
                      {"Game.exe", v2, now},
                      {"Game.exe", v3, now},
                      {"Data\\level.map", std::nullopt, "map of the new version"},
                      {"Data\\level.map", "map of version 1", "map of the new version"},
                      {"readme.txt", "readme 1", std::nullopt},
                      {"readme.txt", "readme 2", std::nullopt}}));
  const Tree after = {{"saves\\slot1.sav", "untouched by the patch"},
                      {"Game.exe", now},
                      {"Data\\level.map", "map of the new version"}};
  auto tree = [&](const std::string& exe, const char* map, const char* readme) {
    Tree t = {{"saves\\slot1.sav", "untouched by the patch"}, {"Game.exe", exe}};
    if (map != nullptr) t["Data\\level.map"] = map;
    if (readme != nullptr) t["readme.txt"] = readme;
    return t;
  };
  const Tree version_2 = tree(v2, nullptr, "readme 2");
  for (const Tree& before : {tree(v1, "map of version 1", "readme 1"), version_2,
                             tree(v3, "map of the new version", nullptr)}) {
    Lay(before);
    EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
    EXPECT_EQ(Snapshot(), after);
  }
  Lay(version_2);
  EXPECT_EQ(Run(PatchAndFolder() + " -check"), kResultDone) << script_.all();
  for (const char* line : {"10: Game.exe: would be patched (from the version of entry 2)\n",
                           "10: Data\\level.map: would be added (from the version of entry 4)\n",
                           "10: readme.txt: would be deleted (from the version of entry 7)\n"})
    EXPECT_NE(script_.all().find(line), std::string::npos) << line << script_.all();
  Tree fourth = version_2;
  fourth["Game.exe"] = "a version of no release";
  Lay(fourth);
  EXPECT_EQ(Run(PatchAndFolder()), kResultFilesDiffer) << script_.all();
  EXPECT_EQ(Snapshot(), fourth);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Xxh64::Of(v1.data(), v1.size())));
  EXPECT_NE(script_.all().find(Game() + "\\Game.exe is none of the versions that this patch "
                               "knows (entry 1: 20000 bytes, hash " + hash + "; entry 2: "),
            std::string::npos) << script_.all();
  EXPECT_NE(script_.all().find("; new: " + std::to_string(now.size()) + " bytes, hash "),
            std::string::npos) << script_.all();
  fourth = version_2;
  fourth["readme.txt"] = "readme 3";
  Lay(fourth);
  EXPECT_EQ(Run(PatchAndFolder()), kResultFilesDiffer) << script_.all();
  EXPECT_NE(script_.all().find("readme.txt is none of the versions that this patch knows "
                               "(entry 6: 8 bytes, hash "),
            std::string::npos) << script_.all();
  EXPECT_NE(script_.all().find("; new: missing)"), std::string::npos) << script_.all();
}

// A file that two patches of a run name alike is one file of the run; named
// otherwise, whichever came last would win unchecked: the run is refused.
TEST_F(EngineTest, TwoPatchesThatNameOneFileInDifferentWaysAreRefused) {
  const auto files = SampleFiles();
  box_.WriteText("a.pat", Str(MakePatch(files)));
  std::vector<FileSpec> other = {files[0], files[3]};
  box_.WriteText("same.pat", Str(MakePatch(other)));
  other[0].after = "another new version";
  box_.WriteText("other.pat", Str(MakePatch(other)));
  auto run = [&](const char* second) {
    return Run(" \"" + box_.Path("a.pat") + "\" \"" + box_.Path(second) + "\" \"" + Game() + "\"");
  };
  Lay(Side(files, false));
  EXPECT_EQ(run("other.pat"), kResultPatchDamaged);
  EXPECT_NE(script_.all().find("4: Error: the patches " + box_.Path("a.pat") + " and " +
                               box_.Path("other.pat") + " both name the file Game.exe, each "
                               "with another version; they cannot be applied together.\n"),
            std::string::npos) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, false));
  EXPECT_EQ(run("same.pat"), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, true));
}

// Two patches of a run that name a file of several old versions are one
// file of the run when they have the same entries for it, in any order;
// with fewer (or other) entries, the run is refused.
TEST_F(EngineTest, TwoPatchesOfSeveralOldVersionsNameAFileAlikeOnlyWithTheSameEntries) {
  const std::string v1 = "version 1 of the program", v2 = "version 2 of the program",
                    now = "version 3 of the program";
  box_.WriteText("a.pat", Str(MakePatch({{"Game.exe", v1, now}, {"Game.exe", v2, now}})));
  box_.WriteText("same.pat", Str(MakePatch({{"Game.exe", v2, now}, {"Game.exe", v1, now}})));
  box_.WriteText("fewer.pat", Str(MakePatch({{"Game.exe", v1, now}})));
  auto run = [&](const char* second) {
    return Run(" \"" + box_.Path("a.pat") + "\" \"" + box_.Path(second) + "\" \"" + Game() + "\"");
  };
  const Tree before = {{"Game.exe", v1}};
  Lay(before);
  EXPECT_EQ(run("fewer.pat"), kResultPatchDamaged) << script_.all();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(run("same.pat"), kResultDone) << script_.all();
  EXPECT_EQ(Snapshot(), (Tree{{"Game.exe", now}}));
}

// While another run holds the install folder's lock, a run waits a little,
// then refuses and changes nothing; once the lock is let go, it runs.
TEST_F(EngineTest, ARunWaitsForTheLockOfAnotherThenRefuses) {
  const auto files = SampleFiles();
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  const std::string lock_path = Game() + "\\DELTAENG.~lock";
  platform::Handle lock = platform::Files().CreateLockFile(lock_path);
  ASSERT_NE(lock, platform::kInvalidHandle) << platform::GetLastError();
  EXPECT_EQ(Run(PatchAndFolder()), kResultFileInUse);
  EXPECT_NE(script_.all().find("4: Error: the game in " + Game() + " is in use by another patch "
                               "run, which holds its lock " + lock_path + "; wait until that "
                               "run has ended, then try again. Nothing was changed.\n"),
            std::string::npos) << script_.all();
  EXPECT_EQ(script_.all().find("Checking"), std::string::npos) << script_.all();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    platform::Files().CloseHandle(lock);
  });
  EXPECT_EQ(Run(PatchAndFolder()), kResultDone) << script_.all();
  release.join();
  EXPECT_EQ(Snapshot(), Side(files, true));
}

// Reports |free| bytes free on every disk, whatever it has.
class FreeRoomTold : public platform::FileSystemWrapper {
 public:
  explicit FreeRoomTold(uint64_t free) : FileSystemWrapper(platform::Files()), free_(free) {}
  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller, uint64_t* total,
                          uint64_t* total_free) override {
    if (!FileSystemWrapper::GetDiskFreeSpaceEx(path, free_to_caller, total, total_free))
      return false;
    *free_to_caller = free_;
    return true;
  }

 private:
  uint64_t free_;
};

TEST_F(EngineTest, RefusesADiskWithTooLittleRoomForTheNewVersions) {
  const auto files = SampleFiles();
  PutPatch(MakePatch(files));
  // The new versions (3 changed, 1 added) in whole 4 KiB clusters, and the
  // journal in one.
  uint64_t needed = 4096;
  for (const FileSpec& f : files)
    if (f.after) needed += (f.after->size() + 4095) / 4096 * 4096;
  for (const uint64_t free : {needed - 1, needed}) {
    Lay(Side(files, false));
    FreeRoomTold disk(free);
    platform::ScopedFiles use(disk);
    const int32_t result = Run(PatchAndFolder());
    if (free == needed) {
      EXPECT_EQ(result, kResultDone) << script_.all();
      EXPECT_EQ(Snapshot(), Side(files, true));
      continue;
    }
    EXPECT_EQ(result, kResultNoRoom);
    EXPECT_NE(script_.all().find("4: Error: the disk of " + Game() + " has too little room: the "
                                 "disk is full (error 112): the new versions of the files, built "
                                 "beside the old ones, and the journal need " +
                                 std::to_string(needed) + " bytes, and " + std::to_string(free) +
                                 " bytes are free. Make room on the disk and try again; nothing "
                                 "was changed.\n"),
              std::string::npos) << script_.all();
    EXPECT_EQ(Snapshot(), Side(files, false));
  }
}

#ifndef _WIN32
// A disk that fills while a new version is written, though it told room
// enough (another program filled it meanwhile, say): a small file system,
// whose free room the engine is told to be plenty.
TEST_F(EngineTest, ADiskThatFillsWhileANewVersionIsWrittenChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  box_.MakeFolder("disk");
  const std::string root = box_.Root();
  const std::filesystem::path disk =
      std::filesystem::current_path() / root.substr(root.rfind('\\') + 1) / "disk";
  if (std::system(("mount -t tmpfs -o size=1m tmpfs '" + disk.string() + "'").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::filesystem::path path;
    ~Unmount() { std::system(("umount '" + path.string() + "'").c_str()); }
  } unmount{disk};
  game_ = "disk\\game";
  const std::string pak = Str(RandomBytes(700000, 71));
  const std::vector<FileSpec> files = {
      {"Data\\big.pak", pak, Str(Edited(Bytes(pak), 0.01, 72))},
      {"readme.txt", "old readme", "new readme"},
  };
  Lay(Side(files, false));
  PutPatch(MakePatch(files));
  FreeRoomTold plenty(uint64_t{1} << 40);
  platform::ScopedFiles use(plenty);
  EXPECT_EQ(Run(PatchAndFolder()), kResultNoRoom) << script_.all();
  EXPECT_NE(script_.all().find("Error: the new version of " + Game() + "\\Data\\big.pak cannot "
                               "be written: the disk is full (error 112).\n"),
            std::string::npos) << script_.all();
  EXPECT_EQ(Snapshot(), Side(files, false));
}
#endif

// A file that another program holds open without sharing it: Windows
// refuses to let it be read or replaced, and the run changes nothing (the
// Linux stand-in does not enforce sharing).
TEST_F(EngineTest, AFileHeldOpenWithoutSharingIsInUse) {
#ifndef _WIN32
  GTEST_SKIP() << "the Linux stand-in does not enforce sharing";
#endif
  const auto files = SampleFiles();
  PutPatch(MakePatch(files));
  for (const char* held : {"readme.txt", "Data\\Maps\\level1.map"}) {
    Lay(Side(files, false));
    const platform::Handle handle =
        platform::Files().CreateFile(Game() + "\\" + held, platform::kGenericRead, 0,
                                     platform::kOpenExisting, platform::kFileAttributeNormal);
    ASSERT_NE(handle, platform::kInvalidHandle) << held << ": " << platform::GetLastError();
    EXPECT_EQ(Run(PatchAndFolder()), kResultFileInUse) << held << "\n" << script_.all();
    platform::Files().CloseHandle(handle);
    EXPECT_EQ(Snapshot(), Side(files, false)) << held;
  }
}

// A check goes on past files that do not match, and says of each file
// what it is.
TEST_F(EngineTest, ACheckListsTheStateOfEveryFile) {
  const auto files = SampleFiles();
  Tree tree = Side(files, false);
  tree["Game.exe"] = *files[0].after;
  tree.erase("Data\\Maps\\level1.map");
  tree["readme.txt"] = "a player's notes";
  Lay(tree);
  PutPatch(MakePatch(files));
  EXPECT_EQ(Run(PatchAndFolder() + " -check"), kResultFilesDiffer);
  EXPECT_EQ(Snapshot(), tree);
  const std::string all = script_.all();
  const size_t at = all.find("10: Game.exe: ");
  ASSERT_NE(at, std::string::npos) << all;
  EXPECT_EQ(all.substr(at),
            "10: Game.exe: is up to date\n"
            "10: Data\\Maps\\level1.map: is missing\n"
            "10: Data\\New\\Intro\\intro.txt: would be added\n"
            "10: readme.txt: is not the version that this patch deletes\n"
            "10: Data\\empty.dat: would be patched\n"
            "11: Check complete: 2 of 5 files are neither the version that the patch updates "
            "nor the new one, so it would be refused; nothing was changed.\n");
}

TEST_F(EngineTest, RefusesAWrongCommand) {
  EXPECT_EQ(Run(" - a - c"), kResultBadCommand);
  EXPECT_NE(script_.all().find("4: Error: standard input (-) can hold only one of the patches.\nUsage:"),
            std::string::npos) << script_.all();
}

}  // namespace
}  // namespace deltaeng

namespace deltaeng {
namespace {

// A file system without hard links, as FAT is.
class WithoutLinks : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  bool CreateHardLink(const std::string&, const std::string&) override {
    platform::SetLastError(platform::kErrorInvalidFunction);
    return false;
  }
};

// Counts the calls that wait for the disk: flushes, and moves that are
// written through.
class FlushCounter : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int flushes() const { return flushes_; }
  bool FlushFileBuffers(platform::Handle file) override {
    ++flushes_;
    return FileSystemWrapper::FlushFileBuffers(file);
  }
  bool FlushFolder(const std::string& path) override {
    ++flushes_;
    return FileSystemWrapper::FlushFolder(path);
  }
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override {
    ++flushes_;
    return FileSystemWrapper::FlushFilesAndFolders(files, folders);
  }
  bool MoveFileEx(const std::string& from, const std::string& to, uint32_t flags) override {
    if (flags & platform::kMoveFileWriteThrough) ++flushes_;
    return FileSystemWrapper::MoveFileEx(from, to, flags);
  }

 private:
  int flushes_ = 0;
};

// Runs on a file system in memory, stopped at every call in turn: each
// name must hold its old or its new version after the stop, and the next
// run must finish the work and leave nothing else behind.
class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScript(&script_); }
  void TearDown() override { UseScript(nullptr); }

  static std::vector<FileSpec> Files() {
    const std::string exe = Str(RandomBytes(3000, 51));
    return {
        {"Game.exe", exe, Str(Edited(Bytes(exe), 0.05, 52))},
        {"Data\\New\\intro.txt", std::nullopt, "Welcome.\n"},
        {"readme.txt", "Old readme.\n", std::nullopt},
        {"Data\\level.map", "level one", "level one, better"},
    };
  }

  void Lay(fakes::MemoryFileSystem& disk, const Tree& tree) {
    disk.AddFolder("C:\\Game");
    for (const auto& [path, bytes] : tree) {
      const size_t slash = path.rfind('\\');
      if (slash != std::string::npos) disk.AddFolder("C:\\Game\\" + path.substr(0, slash));
      disk.AddFile("C:\\Game\\" + path, bytes);
    }
  }
  Tree Snapshot(const fakes::MemoryFileSystem& disk) {
    Tree tree;
    for (const std::string& path : disk.Listing()) {
      if (path.rfind("C:\\Game\\", 0) != 0 || path.back() == '\\') continue;
      tree[path.substr(8)] = disk.Contents(path);
    }
    return tree;
  }
  int32_t Run(platform::FileSystem& files, const std::string& options = "") {
    platform::ScopedFiles use(files);
    script_.messages.clear();
    script_.lines.clear();
    return RunEngine(" C:\\update.pat C:\\Game" + options, TestCallback);
  }

  // Stops the apply at call 1, 2, ... until it completes; returns the
  // number of stops. |links|: the file system has hard links (else the
  // engine keeps old versions by copies).
  int StopAtEveryCall(bool power_loss, bool links = true) {
    const std::vector<FileSpec> files = Files();
    const std::vector<uint8_t> patch = MakePatch(files);
    const Tree before = Side(files, false), after = Side(files, true);
    for (int k = 1;; ++k) {
      fakes::MemoryFileSystem disk("C:\\");
      disk.AddFile("C:\\update.pat", Str(patch));
      Lay(disk, before);
      WithoutLinks without_links(disk);
      fakes::CrashingFiles crashing(links ? static_cast<platform::FileSystem&>(disk)
                                          : without_links,
                                    k);
      const int32_t result = Run(crashing);
      const std::string at = (power_loss ? "power loss at call " : "kill at call ") +
                             std::to_string(k) + "\n" + script_.all();
      if (!crashing.crashed()) {
        EXPECT_EQ(result, kResultDone) << at;
        EXPECT_EQ(Snapshot(disk), after) << at;
        return k - 1;
      }
      if (power_loss) crashing.LoseUnflushed();
      const Tree stopped = Snapshot(disk);
      for (const FileSpec& f : files) {
        const auto found = stopped.find(f.path);
        const std::optional<std::string> now =
            found == stopped.end() ? std::nullopt : std::optional<std::string>(found->second);
        EXPECT_TRUE(now == f.before || now == f.after) << f.path << " after the " << at;
      }
      const bool journal = disk.Exists("C:\\Game\\DELTAENG.~journal");
      if (journal) {
        // A check tells each file as the recovery will leave it, and
        // changes nothing.
        EXPECT_EQ(Run(disk, " -check"), kResultDone) << at << script_.all();
        EXPECT_EQ(Snapshot(disk), stopped) << at;
        const bool forward = script_.all().find("which will bring its") != std::string::npos;
        EXPECT_NE(script_.all().find(forward ? "Check complete: 0 of 4 files would change"
                                             : "Check complete: 4 of 4 files would change"),
                  std::string::npos)
            << at << script_.all();
      }
      FlushCounter counted(disk);
      EXPECT_EQ(Run(counted), kResultDone) << "second run after the " << at << script_.all();
      // A recovery that finishes the run forward leaves nothing more to do,
      // and flushes the folders once, then the removal of the journal.
      if (script_.all().find("was finished: its") != std::string::npos) {
        EXPECT_LE(counted.flushes(), 2) << at << script_.all();
      }
      // One text says what became of the stopped run, when it had begun.
      const std::string told = "\n9: An interrupted patch run in C:\\Game ";
      const std::string all = "\n" + script_.all();
      EXPECT_EQ(all.find(told) != std::string::npos, journal) << at << all;
      EXPECT_EQ(all.find(told), all.rfind(told)) << at << all;
      EXPECT_EQ(Snapshot(disk), after) << "second run after the " << at << script_.all();
      if (HasFailure()) return k;
    }
  }

  CallbackScript script_;
};

TEST_F(CrashTest, AKillAtAnyCallLeavesEveryFileOldOrNewAndTheNextRunFinishes) {
  const int stops = StopAtEveryCall(false);
  EXPECT_GT(stops, 50);
  RecordProperty("crash_points", stops);
}

TEST_F(CrashTest, APowerLossAtAnyCallLeavesEveryFileOldOrNewAndTheNextRunFinishes) {
  const int stops = StopAtEveryCall(true);
  EXPECT_GT(stops, 50);
  RecordProperty("crash_points", stops);
}

TEST_F(CrashTest, WithoutLinksTheOldVersionsAreKeptByCopiesThatSurviveAPowerLoss) {
  const int stops = StopAtEveryCall(true, false);
  EXPECT_GT(stops, 50);
  RecordProperty("crash_points", stops);
}

}  // namespace
}  // namespace deltaeng
