/*
 * Tests the written file byte for byte, the table names in both directions, and what is left on
 * disk after a failure. For the failures, FailingFiles stands in front of the real file system and
 * makes one chosen call fail. A first run counts the calls of a successful write, and then one run
 * for each of them fails at that call. The relative paths used here lie in the scratch folder, so
 * each test that writes creates one first.
 */
#include "tools/strings/message_file_output.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/file_system_wrapper.h"
#include "platform/last_error.h"
#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"

namespace strings_tool {
namespace {

// Fails the |fail_at|-th write, change of length or rename (from 1); counts
// them all.
class FailingFiles : public platform::FileSystemWrapper {
 public:
  // With |fail_at| 0 nothing fails, because the count is already 1 at the first comparison; such
  // an object just counts.
  explicit FailingFiles(int fail_at)
      : FileSystemWrapper(platform::Files()), fail_at_(fail_at) {}

  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    // A failing call does not reach the real file system, and reports that no bytes were written.
    if (Fails()) {
      *written = 0;
      return false;
    }
    return FileSystemWrapper::WriteFile(file, buffer, size, written);
  }
  bool SetEndOfFile(platform::Handle file) override {
    // Fails() has to come first: it does the counting, and the real call must not happen when it
    // returns true.
    return !Fails() && FileSystemWrapper::SetEndOfFile(file);
  }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    return !Fails() && FileSystemWrapper::MoveFileEx(from, to, flags);
  }
  int calls() const { return calls_; }

 private:
  bool Fails() {
    if (++calls_ != fail_at_) return false;
    // The error is set as the system would set it, because the message for a failed rename is made
    // from it.
    platform::SetLastError(platform::kErrorDiskFull);
    return true;
  }
  const int fail_at_;
  int calls_ = 0;
};

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(MessageFileOutputTest, WritesOneTableAndAMap) {
  iff_testing::ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WriteMessageFile("Strings.iff", "table data", kMessageTableName, &error)) << error;
  // The expected image is put together independently of the writer: one resource and then the map.
  iff_testing::IffImage expected;
  expected.Add("STR#", 0, "table data", 0x0010, "Update messages");
  expected.AddMap();
  EXPECT_EQ(folder.Read("Strings.iff"), expected.Bytes());
  // The temporary file must be gone after a success too.
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Strings.iff"});
}

TEST(MessageFileOutputTest, ATableOfOneLanguageIsNamedForIt) {
  EXPECT_EQ(MessageTableName(0), "Update messages");
  EXPECT_EQ(MessageTableName(15), "Update messages (JAPANESE)");
  // Besides good names, the table has names without a language, with empty brackets, with an
  // unknown language, without the closing bracket and with another start; these give 0.
  const struct {
    const char* name;
    strings::LanguageCode language;
  } cases[] = {
      {"Update messages (JAPANESE)", 15}, {"Update messages (ENGLISH)", 1},
      {"Update messages (french)", 3},    {"Update messages", 0},
      {"Update messages ()", 0},          {"Update messages (KLINGON)", 0},
      {"Update messages (FRENCH", 0},     {"Messages (FRENCH)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfTableName(c.name), c.language) << c.name;
}

TEST(MessageFileOutputTest, AFailureLeavesTheOldFileAndNoOther) {
  iff_testing::ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WriteMessageFile("Strings.iff", "old", kMessageTableName, &error)) << error;
  const std::string old = folder.Read("Strings.iff");
  int calls = 0;
  {
    // The counting run overwrites an existing file, just as the failing runs below do, so that the
    // numbers of the calls agree.
    FailingFiles counting(0);
    platform::ScopedFiles scoped(counting);
    ASSERT_TRUE(WriteMessageFile("Strings.iff", "new", kMessageTableName, &error)) << error;
    calls = counting.calls();
  }
  // Puts back the old contents that the counting run replaced.
  ASSERT_TRUE(WriteMessageFile("Strings.iff", "old", kMessageTableName, &error)) << error;
  // Guards the loop below, which would pass without testing anything if no calls were counted.
  ASSERT_GT(calls, 3);
  for (int fail_at = 1; fail_at <= calls; ++fail_at) {
    FailingFiles failing(fail_at);
    bool written;
    {
      // The failing files are in force just for the write, and the checks run after this scope has
      // ended.
      platform::ScopedFiles scoped(failing);
      written = WriteMessageFile("Strings.iff", "new", kMessageTableName, &error);
    }
    EXPECT_FALSE(written) << fail_at;
    // The last counted call is the rename, whose error names the target. The earlier ones happen
    // while the temporary file is written, and their errors name that one.
    if (fail_at == calls) {
      EXPECT_EQ(error, "cannot replace Strings.iff: the disk is full (error 112)");
    } else {
      EXPECT_EQ(error.rfind("cannot write Strings.iff.~tmp: ", 0), 0u)
          << fail_at << ": " << error;
    }
    EXPECT_EQ(folder.Read("Strings.iff"), old) << fail_at;
    // Deleting is not among the calls that FailingFiles overrides, so the temporary file can still
    // be removed after each failure.
    EXPECT_EQ(FolderNames(folder.Path()),
              std::vector<std::string>{"Strings.iff"})
        << fail_at;
  }
}

TEST(MessageFileOutputTest, AMissingFolderIsNamed) {
  iff_testing::ScratchFolder folder;
  std::string error;
  // The file cannot be created here, which is the case where the message carries the system's own
  // error.
  EXPECT_FALSE(WriteMessageFile("missing/Strings.iff", "x", kMessageTableName, &error));
  EXPECT_EQ(error, "cannot create missing/Strings.iff.~tmp: the folder does not exist (error 3)");
}

}  // namespace
}  // namespace strings_tool
