#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/last_error.h"
#include "strings/messages/language.h"
#include "testing/memory_file_system.h"
#include "testing/memory_registry.h"
#include "tools/updatecheck/plan.h"
#include "tools/updatecheck/recording_files.h"
#include "tools/updatecheck/recording_registry.h"

namespace updatecheck {
namespace {

using platform::kFileAttributeNormal;
using platform::kFileAttributeReadonly;
using platform::kInvalidFileAttributes;

// The layer holds references to |real| and |plan|, so these two must be declared before |files|,
// which is built from them.
class RecordingFilesTest : public ::testing::Test {
 protected:
  // Files added here are the starting state and do not count in real.Changes(), which the tests
  // expect to be empty.
  RecordingFilesTest() {
    real.AddFile("C:\\Package\\files\\new.txt", "new");
    real.AddFile("C:\\Game\\a.txt", "old");
    real.AddFile("C:\\Game\\ro.txt", "ro", kFileAttributeReadonly);
    real.AddFile("C:\\Game\\Cache\\x.tmp", "x");
    real.AddFile("C:\\Game\\Cache\\y.tmp", "y");
  }

  // The bytes that |path| reads as through the recording layer.
  std::string Read(const std::string& path) {
    const platform::Handle file =
        files.CreateFile(path, platform::kGenericRead, platform::kFileShareRead,
                         platform::kOpenExisting, kFileAttributeNormal);
    // A mark that none of the test files contains, so a failed open cannot pass for contents.
    if (file == platform::kInvalidHandle) return "<none>";
    char buffer[64];
    uint32_t read = 0;
    files.ReadFile(file, buffer, sizeof buffer, &read);
    files.CloseHandle(file);
    return std::string(buffer, read);
  }

  fakes::MemoryFileSystem real;
  Plan plan{nullptr};
  RecordingFiles files{real, plan};
};

// One long run in which later steps depend on earlier ones, as in a script: a.txt must be replaced
// before it is copied on, and x.tmp deleted before the search.
TEST_F(RecordingFilesTest, ChangesAreSeenLaterAndNeverMade) {
  EXPECT_TRUE(files.CopyFile("files\\new.txt", "C:\\Game\\a.txt", false));
  // The other spelling finds the record because entries are looked up by a key in lower case.
  EXPECT_EQ(Read("C:\\Game\\A.TXT"), "new");

  // A read-only target, as on Windows, until its mark is cleared.
  EXPECT_FALSE(files.CopyFile("files\\new.txt", "C:\\Game\\ro.txt", false));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
  EXPECT_TRUE(
      files.SetFileAttributes("C:\\Game\\ro.txt", kFileAttributeNormal));
  // The copy that was refused now passes, because the check sees the recorded attributes, not
  // those of the fake.
  EXPECT_TRUE(files.CopyFile("files\\new.txt", "C:\\Game\\ro.txt", false));

  // A folder made is there for what follows.
  EXPECT_FALSE(files.CopyFile("files\\new.txt", "C:\\Game\\New\\n.txt", false));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
  EXPECT_TRUE(files.CreateDirectory("C:\\Game\\New"));
  // The folder exists in the record alone, which is enough for the second attempt to be refused.
  EXPECT_FALSE(files.CreateDirectory("C:\\Game\\New"));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
  // A copy of a recorded copy: a.txt still holds "old" in the fake, so reading "new" from n.txt
  // shows that the source was followed back to new.txt.
  EXPECT_TRUE(files.CopyFile("C:\\Game\\a.txt", "C:\\Game\\New\\n.txt", false));
  EXPECT_EQ(Read("C:\\Game\\New\\n.txt"), "new");

  // A deleted file is gone, from searches too.
  EXPECT_TRUE(files.DeleteFile("C:\\Game\\Cache\\x.tmp"));
  EXPECT_EQ(files.GetFileAttributes("C:\\Game\\Cache\\x.tmp"),
            kInvalidFileAttributes);
  EXPECT_FALSE(files.DeleteFile("C:\\Game\\Cache\\x.tmp"));
  // The folder Cache is still there, so the error is file not found and not path not found.
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  platform::FindData found;
  const platform::Handle search =
      files.FindFirstFile("C:\\Game\\Cache\\*.tmp", &found);
  ASSERT_NE(search, platform::kInvalidHandle);
  // Both files match in the fake, but x.tmp is recorded as gone, so y.tmp comes first and nothing
  // follows it.
  EXPECT_EQ(found.name, "y.tmp");
  EXPECT_FALSE(files.FindNextFile(search, &found));
  EXPECT_TRUE(files.FindClose(search));

  // Nothing was done.
  EXPECT_TRUE(real.Changes().empty());
  EXPECT_EQ(real.Contents("C:\\Game\\a.txt"), "old");
  // The refused calls leave no line. The last copy is said with the names the caller gave,
  // although its bytes come from new.txt.
  EXPECT_EQ(plan.text(),
            "  replace C:\\Game\\a.txt  (from files\\new.txt)\n"
            "  replace C:\\Game\\ro.txt  (from files\\new.txt)\n"
            "  make folder C:\\Game\\New\n"
            "  add C:\\Game\\New\\n.txt  (from C:\\Game\\a.txt)\n"
            "  remove C:\\Game\\Cache\\x.tmp\n");
}

// Renames C:\Game to C:\Temp and back with a copy in between, as a script might to work under
// another name.
TEST_F(RecordingFilesTest, ARenamedFolderIsReadUnderItsNewName) {
  EXPECT_TRUE(files.MoveFile("C:\\Game", "C:\\Temp"));
  EXPECT_EQ(Read("C:\\Temp\\a.txt"), "old");
  // The fake still has this file; the old name fails because it is recorded as renamed away.
  EXPECT_EQ(Read("C:\\Game\\a.txt"), "<none>");
  // Recorded under the real path C:\Game\a.txt, not under C:\Temp, which is why the copy is still
  // found after the folder gets its old name back.
  EXPECT_TRUE(files.CopyFile("files\\new.txt", "C:\\Temp\\a.txt", false));
  EXPECT_TRUE(files.MoveFile("C:\\Temp", "C:\\Game"));
  EXPECT_EQ(Read("C:\\Game\\a.txt"), "new");
  // The second rename hides C:\Temp and brings C:\Game back into view.
  EXPECT_EQ(files.GetFileAttributes("C:\\Temp"), kInvalidFileAttributes);
  EXPECT_TRUE(real.Changes().empty());
}

// Covers the write requests in turn: an existing file opens but takes no bytes, while a read-only
// file and a new file do not open at all.
TEST_F(RecordingFilesTest, AFileOpensForWritingButIsNeverWritten) {
  const platform::Handle file = files.CreateFile(
      "C:\\Game\\a.txt", platform::kGenericRead | platform::kGenericWrite,
      platform::kFileShareRead | platform::kFileShareWrite,
      platform::kOpenExisting, kFileAttributeNormal);
  ASSERT_NE(file, platform::kInvalidHandle);
  // Starts at 7 so that the zero found afterwards must have been set by the failed call.
  uint32_t written = 7;
  EXPECT_FALSE(files.WriteFile(file, "x", 1, &written));
  EXPECT_EQ(written, 0u);
  files.CloseHandle(file);
  // Read-only files and files to be made are refused.
  EXPECT_EQ(files.CreateFile("C:\\Game\\ro.txt", platform::kGenericWrite, 0,
                             platform::kOpenExisting, kFileAttributeNormal),
            platform::kInvalidHandle);
  EXPECT_EQ(files.CreateFile("C:\\Game\\b.txt", platform::kGenericWrite, 0,
                             platform::kCreateAlways, kFileAttributeNormal),
            platform::kInvalidHandle);
  EXPECT_EQ(real.Contents("C:\\Game\\a.txt"), "old");
  EXPECT_FALSE(real.Exists("C:\\Game\\b.txt"));
}

// Follows two values through one key, an existing one that is changed and a new one, then checks
// the plan line by line.
TEST(RecordingRegistryTest, WrittenValuesAreReadBackAndNeverWritten) {
  fakes::MemoryRegistry real;
  real.SetString("SOFTWARE\\Maker\\Game", "Version", "1.1");
  Plan plan(nullptr);
  RecordingRegistry registry(real, plan);
  platform::RegistryKey key = 0;
  ASSERT_EQ(registry.OpenKey("SOFTWARE\\Maker\\Game",
                             platform::kKeyRead | platform::kKeyWrite, &key),
            platform::kErrorSuccess);
  // The size 4 counts the three characters and the closing zero; the "7" below has 2 for the same
  // reason.
  EXPECT_EQ(registry.SetValue(key, "Version", platform::kRegSz,
                              reinterpret_cast<const uint8_t*>("1.2"), 4),
            platform::kErrorSuccess);
  EXPECT_EQ(registry.SetValue(key, "Patch", platform::kRegSz,
                              reinterpret_cast<const uint8_t*>("7"), 2),
            platform::kErrorSuccess);
  uint8_t data[16];
  // Two bytes are too few for the four recorded, so the call must fail and give the needed size
  // back in |size|.
  uint32_t size = 2;
  EXPECT_EQ(registry.QueryValue(key, "VERSION", nullptr, data, &size),
            platform::kErrorMoreData);
  EXPECT_EQ(size, 4u);
  // The failed call has changed |size|, so it is set to the buffer's full length again before the
  // next read.
  size = sizeof data;
  uint32_t type = 0;
  EXPECT_EQ(registry.QueryValue(key, "version", &type, data, &size),
            platform::kErrorSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size),
            std::string("1.2", 4));
  // Neither recorded nor in the fake, so the target's own error comes through.
  EXPECT_EQ(registry.QueryValue(key, "Missing", &type, data, &size),
            platform::kErrorFileNotFound);
  registry.CloseKey(key);
  // The fake still has the old text, closing zero included, and below it no value Patch.
  EXPECT_EQ(real.Get("SOFTWARE\\Maker\\Game", "Version")->data,
            std::string("1.1", 4));
  EXPECT_FALSE(real.Get("SOFTWARE\\Maker\\Game", "Patch").has_value());
  // Closing through the layer must also close the key in the target, or one would be left open
  // here.
  EXPECT_EQ(real.OpenKeys(), 0);
  // Names appear as each call spelled them, VERSION and version, though both found the value
  // written as Version. The read with the short buffer has its own line.
  EXPECT_EQ(
      plan.text(),
      "  write HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game  Version = "
      "\"1.2\"  (was \"1.1\")\n"
      "  write HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game  Patch = \"7\"  "
      "(new)\n"
      "  read HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game  VERSION: 4 bytes, "
      "too long to read\n"
      "  read HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game  version = "
      "\"1.2\"\n"
      "  read HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game  Missing: "
      "missing\n");
}

}  // namespace
}  // namespace updatecheck

namespace updatecheck {
namespace {

// A plan for a UTF-8 terminal shows the game's texts in the code page of
// its language converted; the plan's own text keeps the game's bytes.
TEST(PlanTest, ConvertsFromTheGameLanguagesCodePageForAUtf8Terminal) {
  const struct {
    strings::LanguageCode language;
    std::string ansi;
    std::string utf8;
  } cases[] = {
      {1, "Mise \xE0 jour", "Mise \xC3\xA0 jour"},      // 1252
      {16, "Aktualizacja gry zako\xF1" "czona",         // 1250: ń
       "Aktualizacja gry zako\xC5\x84" "czona"},
      {18, "\xA7\xF3\xB7\x73", "\xE6\x9B\xB4\xE6\x96\xB0"},  // 950
  };
  const strings::LanguageCode saved = strings::currentLanguage;
  for (const auto& c : cases) {
    strings::currentLanguage = c.language;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    Plan plan(out, true);
    plan.Say(c.ansi);
    std::rewind(out);
    char shown[64] = {};
    const size_t read = std::fread(shown, 1, sizeof shown - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(shown, read), c.utf8 + "\n") << c.language;
    EXPECT_EQ(plan.text(), c.ansi + "\n") << c.language;
  }
  strings::currentLanguage = saved;
}

}  // namespace
}  // namespace updatecheck
