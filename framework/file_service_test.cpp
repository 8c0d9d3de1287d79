/*
 * Runs the file service against real files in a sandbox folder and compares what handles report
 * with what is on disk. The fixture turns relative names into sandbox paths, and its checks of
 * disk state go through the platform backend instead of the service under test. Handles are closed
 * before a file's text is read back, so that pending bytes have been written out.
 */
#include "framework/file_service.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/conformance/sandbox.h"

namespace {

class FileServiceTest : public ::testing::Test {
 protected:
  std::string Path(const char* relative) const {
    return sandbox_.Path(relative);
  }
  bool OnDisk(const char* relative) const {
    return platform::BackendFiles().GetFileAttributes(Path(relative)) !=
           platform::kInvalidFileAttributes;
  }
  FileHandle* Open(const char* relative, bool for_write) {
    return service_.OpenFile(Path(relative).c_str(), for_write);
  }
  // The buffer starts at the requested size and shrinks to the count returned, so a short read
  // yields a short string and a read at the end yields an empty one.
  static std::string Read(FileHandle* handle, uint32_t count) {
    std::string bytes(count, '\0');
    bytes.resize(handle->Read(&bytes[0], count));
    return bytes;
  }
  static uint32_t Write(FileHandle* handle, const std::string& bytes) {
    return handle->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  FileService& service_ = GetFileService();
  platform::Sandbox sandbox_;
};

TEST_F(FileServiceTest, OpenFileNeverCreatesAFile) {
  EXPECT_EQ(Open("missing", false), nullptr);
  EXPECT_EQ(Open("missing", true), nullptr);
  EXPECT_FALSE(OnDisk("missing"));
}

// The attribute blocks write access only: the same file still opens for reading, and the write
// probe must report false for it.
TEST_F(FileServiceTest, AReadOnlyFileOpensForReadingOnly) {
  sandbox_.WriteText("locked", "locked");
  ASSERT_TRUE(platform::BackendFiles().SetFileAttributes(
      Path("locked"), platform::kFileAttributeReadonly));
  EXPECT_EQ(Open("locked", true), nullptr);
  FileHandle* handle = Open("locked", false);
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(handle->writable);
  EXPECT_EQ(Read(handle, 100), "locked");
  service_.CloseFile(handle);
  EXPECT_FALSE(service_.CanWriteFile(Path("locked").c_str()));
}

TEST_F(FileServiceTest, TheNameIsNormalisedButTheFileIsOpenedAsNamed) {
  sandbox_.MakeFolder("Sub");
  sandbox_.WriteText("Sub\\MiXed.BIN", "mixed");
  const std::string path = Path("Sub/MiXed.BIN");
  FileHandle* handle = service_.OpenFile(path.c_str(), false);
  ASSERT_NE(handle, nullptr);
  // The expected name is built by hand, lowering ASCII letters only, so the comparison covers the
  // whole sandbox path and not just the part created here.
  std::string expected = path;
  for (char& c : expected) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  EXPECT_EQ(handle->name, expected);
  // The tail "\sub\mixed.bin" is 14 characters long, which is where the offset comes from.
  EXPECT_EQ(handle->name.substr(handle->name.size() - 14), "\\sub\\mixed.bin");
  EXPECT_EQ(Read(handle, 100), "mixed");
  service_.CloseFile(handle);
}

TEST_F(FileServiceTest, TheHandleCountsPositionAndLength) {
  sandbox_.WriteText("data", "0123456789");
  FileHandle* handle = Open("data", true);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->length, 10);
  EXPECT_EQ(handle->position, 0);
  EXPECT_EQ(Read(handle, 4), "0123");
  EXPECT_EQ(handle->position, 4);

  // Position 10 is the end of the 10 bytes and is allowed; 11 and -1 are refused and must leave
  // the counter at 10.
  EXPECT_TRUE(handle->SeekTo(10));
  EXPECT_FALSE(handle->SeekTo(11));
  EXPECT_FALSE(handle->SeekTo(-1));
  EXPECT_EQ(handle->position, 10);
  EXPECT_EQ(Read(handle, 4), "");  // reads are not limited to the length

  // Four bytes written from 8 end at 12, past the old length of 10, so both counters become 12 and
  // the last two digits are overwritten.
  EXPECT_TRUE(handle->SeekTo(8));
  EXPECT_EQ(Write(handle, "abcd"), 4u);
  EXPECT_EQ(handle->position, 12);
  EXPECT_EQ(handle->length, 12);
  EXPECT_TRUE(handle->Flush());
  service_.CloseFile(handle);
  EXPECT_EQ(sandbox_.ReadText("data"), "01234567abcd");
}

// Follows the counter and the file's own position as they part. After the cut to 5 the file stands
// at 5 while the counter still says 2, so "XY" lands at offsets 5 and 6. The counter then reads 4,
// which is below 5, and the length stays at 5 although the file holds 7 bytes.
TEST_F(FileServiceTest, SetLengthKeepsThePositionCounter) {
  sandbox_.WriteText("data", "0123456789");
  FileHandle* handle = Open("data", true);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->SeekTo(2));
  EXPECT_TRUE(handle->SetLength(5));
  EXPECT_EQ(handle->length, 5);
  EXPECT_EQ(handle->position, 2);
  // The file itself is at its new end, until the next seek.
  EXPECT_EQ(Write(handle, "XY"), 2u);
  EXPECT_EQ(handle->position, 4);
  EXPECT_EQ(handle->length, 5);
  EXPECT_TRUE(handle->SeekTo(0));
  // Reading is not bound by the handle's length of 5, so all 7 bytes arrive.
  EXPECT_EQ(Read(handle, 100), "01234XY");
  service_.CloseFile(handle);
}

// A refused write must leave the counter at 0, and seeking still works within the 4 bytes.
TEST_F(FileServiceTest, AHandleForReadingWritesNothing) {
  sandbox_.WriteText("data", "0123");
  FileHandle* handle = Open("data", false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Write(handle, "abc"), 0u);
  EXPECT_EQ(handle->position, 0);
  EXPECT_TRUE(handle->SeekTo(4));
  EXPECT_FALSE(handle->SeekTo(5));
  service_.CloseFile(handle);
  EXPECT_EQ(sandbox_.ReadText("data"), "0123");
}

TEST_F(FileServiceTest, CreateEmptyFileCreatesOrEmpties) {
  sandbox_.WriteText("full", "contents");
  EXPECT_TRUE(service_.CreateEmptyFile(Path("full").c_str()));
  EXPECT_EQ(sandbox_.ReadText("full"), "");
  EXPECT_TRUE(service_.CreateEmptyFile(Path("new").c_str()));
  EXPECT_EQ(sandbox_.ReadText("new"), "");
  // Only the file itself is created, never a folder leading to it.
  EXPECT_FALSE(service_.CreateEmptyFile(Path("missing\\new").c_str()));
}

TEST_F(FileServiceTest, RemoveFileAndFileExists) {
  sandbox_.MakeFolder("folder");
  sandbox_.WriteText("file", "x");
  EXPECT_TRUE(service_.FileExists(Path("folder").c_str()));
  EXPECT_TRUE(service_.FileExists(Path("file").c_str()));
  EXPECT_TRUE(service_.RemoveFile(Path("file").c_str()));
  EXPECT_FALSE(service_.FileExists(Path("file").c_str()));
  EXPECT_FALSE(service_.RemoveFile(Path("file").c_str()));
}

// Covers each way through the probe: a missing file is created and deleted again, an existing one
// keeps its contents, and a file in a missing folder cannot be created.
TEST_F(FileServiceTest, CanWriteFileLeavesNoFileBehind) {
  sandbox_.MakeFolder("folder");
  sandbox_.WriteText("file", "contents");
  EXPECT_TRUE(service_.CanWriteFile(Path("new").c_str()));
  EXPECT_FALSE(OnDisk("new"));
  EXPECT_TRUE(service_.CanWriteFile(Path("file").c_str()));
  EXPECT_EQ(sandbox_.ReadText("file"), "contents");
  EXPECT_FALSE(service_.CanWriteFile(Path("missing\\new").c_str()));
  EXPECT_FALSE(OnDisk("missing"));
  // A folder counts as an existing path, so the probe tries to open it for writing, which fails.
  EXPECT_FALSE(service_.CanWriteFile(Path("folder").c_str()));
}

TEST_F(FileServiceTest, PathsOf260CharactersOrMoreAreRefused) {
  const std::string folder = Path("");
  // Guards the subtraction below, which is unsigned and would wrap for a folder path longer than
  // 259 characters.
  ASSERT_LT(folder.size(), 200u);
  // Padding fills the path to exactly 259 characters, the longest accepted; one more letter makes
  // the 260 that every operation must refuse.
  const std::string longest = folder + std::string(259 - folder.size(), 'a');
  const std::string too_long = longest + "a";
  EXPECT_TRUE(service_.CreateEmptyFile(longest.c_str()));
  EXPECT_TRUE(service_.FileExists(longest.c_str()));
  FileHandle* handle = service_.OpenFile(longest.c_str(), true);
  EXPECT_NE(handle, nullptr);
  service_.CloseFile(handle);

  EXPECT_FALSE(service_.CreateEmptyFile(too_long.c_str()));
  EXPECT_FALSE(service_.CanWriteFile(too_long.c_str()));
  EXPECT_EQ(service_.OpenFile(too_long.c_str(), false), nullptr);
  EXPECT_FALSE(service_.FileExists(too_long.c_str()));
  EXPECT_FALSE(service_.RemoveFile(too_long.c_str()));
  EXPECT_FALSE(service_.OpenFile(nullptr, false));
  EXPECT_TRUE(service_.RemoveFile(longest.c_str()));
}

}  // namespace
