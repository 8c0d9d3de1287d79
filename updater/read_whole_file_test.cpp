/*
 * Checks that a file is read whole or not at all, on a fake file system. A wrapper around it cuts
 * reads into pieces or ends the file early, which shows how the reading loop deals with both.
 * Contents that start as "old" reveal whether a call replaced them.
 */
#include "updater/read_whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/fake_platform.h"
#include "platform/file_system_wrapper.h"

namespace updater {
namespace {

TEST(ReadWholeFileTest, ReadsEveryByte) {
  fakes::FakePlatform fake;
  // The length of 13 keeps the zero byte and what follows it in the string.
  const std::string bytes("[del] 'a'\0\xff\r\n", 13);
  fake.files.AddFile("C:\\Package\\script.txt", bytes);
  std::string contents = "old";
  EXPECT_TRUE(ReadWholeFile("script.txt", contents));
  EXPECT_EQ(contents, bytes);
}

TEST(ReadWholeFileTest, EmptyFileGivesEmptyContents) {
  fakes::FakePlatform fake;
  fake.files.AddFile("C:\\Package\\script.txt", "");
  std::string contents = "old";
  EXPECT_TRUE(ReadWholeFile("script.txt", contents));
  EXPECT_EQ(contents, "");
}

TEST(ReadWholeFileTest, MissingFileLeavesTheContents) {
  fakes::FakePlatform fake;
  std::string contents = "old";
  EXPECT_FALSE(ReadWholeFile("C:\\Package\\missing.txt", contents));
  EXPECT_EQ(contents, "old");
}

// Reads come back in pieces of at most |piece| bytes, and the file seems to
// end after |limit| bytes.
class ShortReads : public platform::FileSystemWrapper {
 public:
  ShortReads(platform::FileSystem& target, uint32_t piece, uint32_t limit)
      : FileSystemWrapper(target), piece_(piece), limit_(limit) {}
  bool ReadFile(platform::Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    // No read passes the limit, so the subtraction cannot wrap below zero. At the limit it allows
    // zero bytes, which looks like the end of the file.
    const uint32_t allowed = std::min({size, piece_, limit_ - done_});
    if (!FileSystemWrapper::ReadFile(file, buffer, allowed, read))
      return false;
    done_ += *read;
    return true;
  }

 private:
  uint32_t piece_;
  uint32_t limit_;
  // Counts over all reads through this object and is never reset, so one object serves for one
  // pass over one file.
  uint32_t done_ = 0;
};

TEST(ReadWholeFileTest, ReadsOnAfterAShortRead) {
  fakes::FakePlatform fake;
  fake.files.AddFile("C:\\Package\\script.txt", "0123456789");
  // Ten bytes arrive as 3, 3, 3 and 1; the limit of 100 plays no part.
  ShortReads pieces(fake.files, 3, 100);
  platform::ScopedFiles installed(pieces);
  std::string contents;
  EXPECT_TRUE(ReadWholeFile("script.txt", contents));
  EXPECT_EQ(contents, "0123456789");
}

TEST(ReadWholeFileTest, AFileThatEndsEarlyIsNotRunHalfRead) {
  fakes::FakePlatform fake;
  fake.files.AddFile("C:\\Package\\script.txt", "0123456789");
  // The size is still reported as 10, but the first read gives 4 bytes and the second none, so the
  // call fails.
  ShortReads truncated(fake.files, 100, 4);
  platform::ScopedFiles installed(truncated);
  std::string contents = "old";
  EXPECT_FALSE(ReadWholeFile("script.txt", contents));
  EXPECT_EQ(contents, "old");
}

}  // namespace
}  // namespace updater
