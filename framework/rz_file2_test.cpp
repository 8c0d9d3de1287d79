#include "framework/rz_file2.h"

#include <cstdint>
#include <string>
#include <vector>

#include "framework/testing/counting_files.h"
#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/conformance/sandbox.h"
#include "platform/file_system_wrapper.h"

namespace {

using framework_testing::CountingFiles;
using Sizes = std::vector<uint32_t>;

constexpr uint32_t kInvalid = cIGZFile::kInvalid;
constexpr uint32_t kReadWrite = cIGZFile::accessRead | cIGZFile::accessWrite;

// |count| is a copy that the call overwrites with the number of bytes delivered, so the result is
// as short as the read was. Tests may ask for more than the file holds.
std::string Read(cIGZFile& file, uint32_t count) {
  std::string bytes(count, '\0');
  EXPECT_TRUE(file.Read(&bytes[0], count));
  bytes.resize(count);
  return bytes;
}

// The file's bytes, read while others may have it open for writing.
std::string BytesOnDisk(const std::string& path) {
  // Goes to the backend rather than to the installed file system, so that looking at the disk adds
  // nothing to a test's counts.
  platform::FileSystem& files = platform::BackendFiles();
  const platform::Handle file = files.CreateFile(
      path, platform::kGenericRead,
      platform::kFileShareRead | platform::kFileShareWrite,
      platform::kOpenExisting, 0);
  EXPECT_NE(file, platform::kInvalidHandle) << path;
  std::string bytes(4096, '\0');
  uint32_t read = 0;
  EXPECT_TRUE(files.ReadFile(file, &bytes[0], 4096, &read));
  files.CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

bool Write(cIGZFile& file, const std::string& bytes) {
  return file.WriteExactly(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Files declared in a test's body are destroyed before the fixture, so they are closed while the
// sandbox still exists.
class cRZFile2Test : public ::testing::Test {
 protected:
  // A file of the sandbox with |contents|, opened for reading and writing.
  void OpenFile(cRZFile2& file, const std::string& contents) {
    sandbox_.WriteText("file.bin", contents);
    // The path given at construction is replaced before the open; buffer sizes set earlier stay in
    // force.
    file.SetPathChars(sandbox_.Path("file.bin").c_str());
    ASSERT_TRUE(file.Open(kReadWrite, cIGZFile::openExisting,
                          cIGZFile::shareRead));
  }
  // A new file of the sandbox, opened for reading and writing.
  void CreateFile(cRZFile2& file) {
    file.SetPathChars(sandbox_.Path("new.bin").c_str());
    ASSERT_TRUE(file.Open(kReadWrite, cIGZFile::createNew,
                          cIGZFile::shareRead));
  }

  platform::Sandbox sandbox_;
};

TEST_F(cRZFile2Test, AnswersToTheFileAndTheBaseInterface) {
  cRZFile2 file("x");
  void* out = nullptr;
  EXPECT_TRUE(file.QueryInterface(cIGZFile::kInterfaceId, &out));
  EXPECT_EQ(out, static_cast<cIGZFile*>(&file));
  EXPECT_TRUE(file.QueryInterface(cIGZUnknown::kInterfaceId, &out));
  out = nullptr;
  EXPECT_FALSE(file.QueryInterface(cIGZString::kInterfaceId, &out));
  EXPECT_EQ(out, nullptr);
  // Two successful queries took a reference each and the failed one took none, so this is the
  // third.
  EXPECT_EQ(file.AddRef(), 3u);
}

TEST_F(cRZFile2Test, OpenKeepsTheModesOfTheFirstOpen) {
  sandbox_.WriteText("a.txt", "abc");
  cRZFile2 file(sandbox_.Path("a.txt").c_str());
  EXPECT_FALSE(file.Open(cIGZFile::accessRead, 5, cIGZFile::shareRead));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                        cIGZFile::shareRead | cIGZFile::shareWrite));
  // The open file answers true without looking at these modes; createAlways would otherwise have
  // emptied it.
  EXPECT_TRUE(file.Open(kReadWrite, cIGZFile::createAlways, 0));
  uint32_t access = 0, creation = 0, share = 0;
  ASSERT_TRUE(file.GetOpenModes(access, creation, share));
  EXPECT_EQ(access, cIGZFile::accessRead);
  EXPECT_EQ(creation, cIGZFile::openExisting);
  EXPECT_EQ(share, cIGZFile::shareRead | cIGZFile::shareWrite);
  EXPECT_EQ(file.GetLength(), 3u);  // not recreated by the second open
  EXPECT_TRUE(file.Close());
}

TEST_F(cRZFile2Test, OpenFailsForAMissingFileAndCreatesWhenAsked) {
  cRZFile2 file(sandbox_.Path("missing.txt").c_str());
  EXPECT_FALSE(file.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                         cIGZFile::shareRead));
  EXPECT_FALSE(file.Exists());
  ASSERT_TRUE(file.Open(cIGZFile::accessWrite, cIGZFile::openAlways,
                        cIGZFile::shareRead));
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(cRZFile2Test, AClosedObjectFailsQuietly) {
  cRZFile2 file(sandbox_.Path("none").c_str());
  // Buffers are set so that the buffered paths, too, have to notice that the file is closed.
  file.SetBufferSizes(16, 16);
  char bytes[4] = {};
  uint32_t count = 4;
  uint32_t access = 7, creation = 7, share = 7;
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.GetPosition(), kInvalid);
  EXPECT_EQ(file.GetLength(), kInvalid);
  EXPECT_FALSE(file.SetLength(0));
  EXPECT_EQ(file.SeekToStart(), kInvalid);
  EXPECT_EQ(file.SeekToEnd(), kInvalid);
  EXPECT_EQ(file.SeekBy(1), kInvalid);
  EXPECT_EQ(file.SeekTo(1), kInvalid);
  EXPECT_EQ(file.Seek(0, 3), kInvalid);
  EXPECT_FALSE(file.Read(bytes, count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(file.ReadExactly(bytes, 4));
  count = 4;
  EXPECT_FALSE(file.Write(bytes, count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(file.WriteExactly(bytes, 4));
  EXPECT_FALSE(file.Flush());
  EXPECT_FALSE(file.GetOpenModes(access, creation, share));
  // 7 + 7 + 7 shows that the modes were left untouched.
  EXPECT_EQ(access + creation + share, 21u);
}

TEST_F(cRZFile2Test, SeekFollowsItsOrigin) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  EXPECT_EQ(file.SeekTo(4), 4u);
  EXPECT_EQ(file.SeekBy(3), 7u);
  EXPECT_EQ(file.SeekBy(-5), 2u);
  EXPECT_EQ(file.SeekToEnd(), 10u);
  EXPECT_EQ(file.Seek(-3, cIGZFile::seekFromEnd), 7u);
  EXPECT_EQ(file.SeekToStart(), 0u);
  EXPECT_EQ(file.SeekTo(6), 6u);

  CountingFiles counting;
  platform::ScopedFiles installed(counting);
  EXPECT_EQ(file.Seek(2, 3), 6u);  // another origin moves nothing
  EXPECT_EQ(counting.pointer_moves, 0);
  EXPECT_EQ(Read(file, 2), "67");
}

TEST_F(cRZFile2Test, UnbufferedReadAtTheEndDeliversNothing) {
  cRZFile2 file("");
  OpenFile(file, "abc");
  EXPECT_EQ(Read(file, 10), "abc");
  char byte;
  uint32_t count = 1;
  EXPECT_TRUE(file.Read(&byte, count));
  EXPECT_EQ(count, 0u);
  // Read calls the end of the file a success with 0 bytes; ReadExactly turns the missing byte into
  // a failure.
  EXPECT_FALSE(file.ReadExactly(&byte, 1));
  EXPECT_EQ(file.GetPosition(), 3u);
}

// A 2 is even but below the smallest size and becomes 4. 2048001 is already down to 2048000 when
// the upper bound is applied, and 0xFFFFFFFF is taken as no buffer before either rule.
TEST_F(cRZFile2Test, BufferSizesAreEvenAndBounded) {
  struct Case {
    uint32_t read, write;
    uint32_t expected_read, expected_write;
  } cases[] = {
      {3, 0xFFFFFFFF, 4, 0},
      {5000000, 1, 2048000, 0},
      {2, 9, 4, 8},
      {0, 65537, 0, 65536},
      {2048001, 2048000, 2048000, 2048000},
  };
  for (const Case& c : cases) {
    cRZFile2 file("x");
    EXPECT_TRUE(file.SetBufferSizes(c.read, c.write));
    uint32_t read = 1, write = 1;
    file.GetBufferSizes(read, write);
    EXPECT_EQ(read, c.expected_read) << c.read;
    EXPECT_EQ(write, c.expected_write) << c.write;
  }
}

TEST_F(cRZFile2Test, UnbufferedCallsGoStraightToTheSystem) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  CountingFiles counting;
  platform::ScopedFiles installed(counting);
  EXPECT_EQ(Read(file, 3), "012");
  EXPECT_EQ(Read(file, 3), "345");
  // The two reads left the pointer at 6, so the three bytes written replace 6 to 8 and the final
  // "9" stays.
  EXPECT_TRUE(Write(file, "ab"));
  EXPECT_TRUE(Write(file, "c"));
  EXPECT_EQ(counting.reads, (Sizes{3, 3}));
  EXPECT_EQ(counting.writes, (Sizes{2, 1}));
  EXPECT_EQ(file.GetPosition(), 9u);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(sandbox_.ReadText("file.bin"), "012345abc9");
}

TEST_F(cRZFile2Test, ReadAheadFillsTheWindowAndServesReadsInsideIt) {
  cRZFile2 file("");
  OpenFile(file, "0123456789ABCDEF");
  file.SetBufferSizes(4, 0);
  CountingFiles counting;
  platform::ScopedFiles installed(counting);

  EXPECT_EQ(Read(file, 10), "0123456789");
  EXPECT_EQ(counting.reads, (Sizes{4, 4, 4}));  // the window holds 8 to 11
  EXPECT_EQ(file.GetPosition(), 10u);

  // A seek back into the window, and reads inside it, cost no system read.
  EXPECT_EQ(file.SeekTo(9), 9u);
  EXPECT_EQ(Read(file, 1), "9");
  EXPECT_EQ(Read(file, 2), "AB");
  EXPECT_EQ(counting.reads.size(), 3u);

  // Leaving the window reads the next piece at the logical position.
  EXPECT_EQ(Read(file, 3), "CDE");
  EXPECT_EQ(counting.reads.size(), 4u);
  // Position 2 lies before the window of 12 to 15. The unsigned offset 2 - 12 wraps to a huge
  // value, which counts as nothing available, so the file is read again.
  EXPECT_EQ(file.SeekTo(2), 2u);
  EXPECT_EQ(Read(file, 2), "23");
  EXPECT_EQ(counting.reads.size(), 5u);
  EXPECT_EQ(file.GetPosition(), 4u);
}

TEST_F(cRZFile2Test, ReadAheadStopsAtTheEndOfTheFile) {
  cRZFile2 file("");
  OpenFile(file, "0123456");
  file.SetBufferSizes(4, 0);
  char bytes[10];
  uint32_t count = sizeof bytes;
  // The system reads give 4, then 3, then 0 bytes; the 0 ends the loop, and the call succeeds with
  // a count of 7.
  EXPECT_TRUE(file.Read(bytes, count));
  EXPECT_EQ(std::string(bytes, count), "0123456");
  EXPECT_EQ(file.GetPosition(), 7u);
  count = 1;
  EXPECT_TRUE(file.Read(bytes, count));
  EXPECT_EQ(count, 0u);
}

TEST_F(cRZFile2Test, WriteBehindKeepsBytesPendingUntilClose) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 8);
  CreateFile(file);
  CountingFiles counting;
  platform::ScopedFiles installed(counting);

  EXPECT_TRUE(Write(file, "abcde"));
  EXPECT_TRUE(counting.writes.empty());
  // There is room for 3 bytes, so "fgh" completes the 8 that are written, and "ij" starts a new
  // run.
  EXPECT_TRUE(Write(file, "fghij"));
  EXPECT_EQ(counting.writes, (Sizes{8}));
  EXPECT_EQ(file.GetPosition(), 10u);
  EXPECT_EQ(file.GetLength(), 10u);  // 8 on disk, 2 pending
  EXPECT_EQ(BytesOnDisk(sandbox_.Path("new.bin")), "abcdefgh");

  EXPECT_TRUE(file.Close());
  EXPECT_EQ(counting.writes, (Sizes{8, 2}));
  EXPECT_EQ(sandbox_.ReadText("new.bin"), "abcdefghij");
}

TEST_F(cRZFile2Test, WriteBehindWritesLongRunsInBufferSizedPieces) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 4);
  CreateFile(file);
  CountingFiles counting;
  platform::ScopedFiles installed(counting);
  EXPECT_TRUE(Write(file, "a"));
  // "bcd" fills the buffer behind the pending "a", "efgh" fills it again, and "ijk" stays pending
  // for the flush.
  EXPECT_TRUE(Write(file, "bcdefghijk"));
  EXPECT_EQ(counting.writes, (Sizes{4, 4}));
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(counting.writes, (Sizes{4, 4, 3}));
  EXPECT_EQ(counting.flushes, 1);
  // Nothing pending: no system call at all.
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(counting.flushes, 1);
  EXPECT_EQ(BytesOnDisk(sandbox_.Path("new.bin")), "abcdefghijk");
}

TEST_F(cRZFile2Test, PendingBytesAreWrittenBeforeReadingAndSeeking) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  file.SetBufferSizes(4, 16);
  EXPECT_EQ(file.SeekTo(2), 2u);
  // The bytes are pending for 2 and 3: the logical position is 4 while the physical one is still
  // 2.
  EXPECT_TRUE(Write(file, "ab"));
  EXPECT_EQ(file.SeekBy(2), 6u);  // from the logical position
  EXPECT_EQ(Read(file, 3), "678");
  // The window took in 6 to 9, so the system is at 10 but the caller at 9. The write gives up the
  // window and seeks back to 9 first; "x" replaces the last byte and "y" extends the file.
  EXPECT_TRUE(Write(file, "xy"));
  EXPECT_EQ(file.SeekTo(0), 0u);
  EXPECT_EQ(Read(file, 10), "01ab45678x");
  EXPECT_EQ(Read(file, 1), "y");
  EXPECT_EQ(file.GetLength(), 11u);
}

TEST_F(cRZFile2Test, WritingAfterBufferedReadsAppliesAtTheLogicalPosition) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  file.SetBufferSizes(8, 0);
  EXPECT_EQ(Read(file, 3), "012");
  // The read-ahead took the system to 8, while the caller is at 3. Without a seek back the bytes
  // would land at 8.
  EXPECT_TRUE(Write(file, "ab"));
  EXPECT_EQ(file.GetPosition(), 5u);
  EXPECT_EQ(Read(file, 5), "56789");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(sandbox_.ReadText("file.bin"), "012ab56789");
}

TEST_F(cRZFile2Test, SetLengthWritesPendingBytesAndMovesToTheEnd) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  file.SetBufferSizes(0, 16);
  EXPECT_TRUE(Write(file, "ab"));
  // The pending "ab" goes to 0 and 1 before the cut, which leaves "ab23" and the caller at its
  // end, ready to write "Z" at 4.
  EXPECT_TRUE(file.SetLength(4));
  EXPECT_EQ(file.GetPosition(), 4u);
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_TRUE(Write(file, "Z"));
  // Lengthening writes the pending "Z" first and then adds two zero bytes.
  EXPECT_TRUE(file.SetLength(7));
  EXPECT_EQ(file.GetPosition(), 7u);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(sandbox_.ReadText("file.bin"), std::string("ab23Z\0\0", 7));
}

TEST_F(cRZFile2Test, TheDestructorWritesPendingBytes) {
  {
    cRZFile2 file("");
    file.SetBufferSizes(0, 64);
    CreateFile(file);
    EXPECT_TRUE(Write(file, "pending"));
  }
  EXPECT_EQ(sandbox_.ReadText("new.bin"), "pending");
}

TEST_F(cRZFile2Test, ShrinkingTheWriteBufferWritesPendingBytes) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 64);
  CreateFile(file);
  EXPECT_TRUE(Write(file, "pending"));
  CountingFiles counting;
  platform::ScopedFiles installed(counting);
  // A larger buffer keeps the 7 pending bytes; one of 4 could not hold them, so they are written
  // before it shrinks, in one piece.
  file.SetBufferSizes(0, 128);
  EXPECT_TRUE(counting.writes.empty());
  file.SetBufferSizes(0, 4);
  EXPECT_EQ(counting.writes, (Sizes{7}));
}

// Write calls fail without writing anything, as on a full disk.
class FailingWrites : public CountingFiles {
 public:
  bool WriteFile(platform::Handle, const void*, uint32_t size,
                 uint32_t* written) override {
    writes.push_back(size);
    *written = 0;
    return false;
  }
};

TEST_F(cRZFile2Test, FlushReportsPendingBytesThatCouldNotBeWritten) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 16);
  CreateFile(file);
  EXPECT_TRUE(Write(file, "lost"));
  {
    // The scope ends the failures, so that the checks below reach the real file again.
    FailingWrites failing;
    platform::ScopedFiles installed(failing);
    EXPECT_FALSE(file.Flush());
    EXPECT_EQ(failing.writes, (Sizes{4}));
    EXPECT_EQ(failing.flushes, 0);
  }
  // The bytes are dropped; the caller's position stays behind them.
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.GetPosition(), 4u);
  // Nothing is pending any more, so this flush succeeds; the loss was reported once.
  EXPECT_TRUE(file.Flush());
}

TEST_F(cRZFile2Test, CloseReportsPendingBytesThatCouldNotBeWritten) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 16);
  CreateFile(file);
  EXPECT_TRUE(Write(file, "lost"));
  FailingWrites failing;
  platform::ScopedFiles installed(failing);
  // The lost bytes make the result false, but the handle is closed all the same.
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(failing.writes, (Sizes{4}));
}

TEST_F(cRZFile2Test, AFullWriteBufferThatCannotBeWrittenFailsTheWrite) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 4);
  CreateFile(file);
  FailingWrites failing;
  platform::ScopedFiles installed(failing);
  EXPECT_TRUE(Write(file, "abc"));
  // "d" fills the buffer to 4 and the write-out fails, so "efghijk" is never appended. Had the
  // loop gone on, "efgh" would show as a second write of 4.
  EXPECT_FALSE(Write(file, "defghijk"));
  EXPECT_EQ(failing.writes, (Sizes{4}));  // the first failure stops it
}

// Writes stop halfway and fail, as when the disk fills up during a call.
class HalfWrites : public CountingFiles {
 public:
  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    writes.push_back(size);
    // Half of the bytes really reach the file and move its pointer before the call reports
    // failure.
    target().WriteFile(file, buffer, size / 2, written);
    return false;
  }
};

TEST_F(cRZFile2Test, AfterAFailedWriteTheSystemsPositionIsTaken) {
  cRZFile2 file("");
  CreateFile(file);
  uint32_t count = 6;
  {
    HalfWrites half;
    platform::ScopedFiles installed(half);
    // Of 6 bytes 3 arrive, so the system's pointer, and with it the caller's position, is 3; "XY"
    // continues from there.
    EXPECT_FALSE(file.Write("abcdef", count));
  }
  EXPECT_EQ(file.GetPosition(), 3u);
  EXPECT_TRUE(Write(file, "XY"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(sandbox_.ReadText("new.bin"), "abcXY");
}

TEST_F(cRZFile2Test, AfterAFailedWriteOutTheSystemsPositionIsTaken) {
  cRZFile2 file("");
  file.SetBufferSizes(0, 16);
  CreateFile(file);
  EXPECT_TRUE(Write(file, "abcdef"));
  {
    HalfWrites half;
    platform::ScopedFiles installed(half);
    EXPECT_FALSE(file.Flush());
  }
  // No bytes are pending now, so the length is the system's 3, although the caller's position is
  // still 6.
  EXPECT_EQ(file.GetLength(), 3u);
  // This seek brings the caller back from 6 to the real end; a write without it would apply at 6.
  EXPECT_EQ(file.SeekToEnd(), 3u);
  EXPECT_TRUE(Write(file, "XY"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(sandbox_.ReadText("new.bin"), "abcXY");
}

// Reads fail after moving the system's pointer, as a device error may.
class FailingReads : public CountingFiles {
 public:
  bool ReadFile(platform::Handle file, void*, uint32_t size,
                uint32_t* read) override {
    reads.push_back(size);
    target().SetFilePointer(file, 2, nullptr, platform::kFileCurrent);
    *read = 0;
    return false;
  }
};

TEST_F(cRZFile2Test, AfterAFailedReadTheSystemsPositionIsTaken) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  EXPECT_EQ(file.SeekTo(3), 3u);
  {
    FailingReads failing;
    platform::ScopedFiles installed(failing);
    char bytes[4];
    uint32_t count = 4;
    EXPECT_FALSE(file.Read(bytes, count));
    EXPECT_EQ(count, 0u);
  }
  // 3 + 2: an unbuffered read that fails moves the caller along with the system.
  EXPECT_EQ(file.GetPosition(), 5u);
  EXPECT_EQ(Read(file, 2), "56");
}

TEST_F(cRZFile2Test, BufferedReadFailureLeavesTheLogicalPosition) {
  cRZFile2 file("");
  OpenFile(file, "0123456789");
  file.SetBufferSizes(4, 0);
  EXPECT_EQ(Read(file, 1), "0");
  {
    FailingReads failing;
    platform::ScopedFiles installed(failing);
    char bytes[6];
    uint32_t count = 6;
    // "123" comes from the window, then the refill fails. The count tells of the 3 bytes even
    // though the result is false.
    EXPECT_FALSE(file.Read(bytes, count));
    EXPECT_EQ(std::string(bytes, count), "123");
  }
  // The system is at 6, the caller at 4: the next read applies at 4.
  EXPECT_EQ(file.GetPosition(), 4u);
  EXPECT_EQ(Read(file, 3), "456");
}

TEST_F(cRZFile2Test, WholeFileOperationsWorkOnThePath) {
  sandbox_.WriteText("source.txt", "source");
  sandbox_.WriteText("target.txt", "target");
  cRZFile2 source(sandbox_.Path("source.txt").c_str());
  cRZFile2 target(sandbox_.Path("target.txt").c_str());
  ASSERT_TRUE(target.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                          cIGZFile::shareRead));
  // The target exists and |overwrite| is false, so nothing is copied. The target stays open, since
  // copying works on paths.
  EXPECT_FALSE(target.CopyFromFile(source, false));
  EXPECT_TRUE(target.IsOpen());
  EXPECT_TRUE(target.Close());
  EXPECT_EQ(sandbox_.ReadText("target.txt"), "target");
  EXPECT_TRUE(target.CopyFromFile(source, true));
  EXPECT_EQ(sandbox_.ReadText("target.txt"), "source");

  cRZFile2 copy(sandbox_.Path("copy.txt").c_str());
  EXPECT_TRUE(copy.CopyFromPath(source.GetPath(), false));
  EXPECT_EQ(sandbox_.ReadText("copy.txt"), "source");

  ASSERT_TRUE(copy.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                        cIGZFile::shareRead | cIGZFile::shareWrite));
  const cRZString2 moved(sandbox_.Path("moved.txt").c_str());
  EXPECT_TRUE(copy.MoveTo(moved));
  EXPECT_FALSE(copy.IsOpen());
  EXPECT_TRUE(copy.GetPath().Equals(moved));
  EXPECT_EQ(sandbox_.ReadText("moved.txt"), "source");

  ASSERT_TRUE(copy.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                        cIGZFile::shareRead | cIGZFile::shareWrite));
  EXPECT_TRUE(copy.Remove());
  EXPECT_FALSE(copy.IsOpen());
  EXPECT_FALSE(copy.Exists());
  EXPECT_FALSE(copy.Remove());
}

TEST_F(cRZFile2Test, MoveToAnUnusableNameStillTakesTheName) {
  sandbox_.WriteText("a.txt", "a");
  cRZFile2 file(sandbox_.Path("a.txt").c_str());
  const std::string unusable = sandbox_.Path("no such folder\\b.txt");
  // The folder does not exist, so the move fails and the file stays where it was, but the object
  // takes the new path anyway.
  EXPECT_FALSE(file.MoveTo(cRZString2(unusable.c_str())));
  EXPECT_EQ(std::string(file.GetPathChars()), unusable);
  EXPECT_EQ(sandbox_.ReadText("a.txt"), "a");
}

TEST_F(cRZFile2Test, PathAccessorsCopyBytes) {
  cRZFile2 file(static_cast<const char*>(nullptr));
  EXPECT_EQ(file.GetPath().Length(), 0u);
  file.SetPathChars("one");
  // A null here leaves the earlier path in place, while a null in the constructor gives an empty
  // one.
  file.SetPathChars(nullptr);
  EXPECT_STREQ(file.GetPathChars(), "one");
  file.SetPath(cRZString2("two"));
  cRZString2 out("old");
  file.GetPathInto(out);
  EXPECT_STREQ(out.CStr(), "two");
  EXPECT_STREQ(cRZFile2(out).GetPathChars(), "two");
}

TEST_F(cRZFile2Test, AnUnresolvedShortcutOpensTheShortcutFileItself) {
  // The contents are plain text, not a shortcut, so no target is found and Open falls back to the
  // path itself.
  sandbox_.WriteText("game.LnK", "shortcut bytes");
  cRZFile2 file(sandbox_.Path("game.LnK").c_str());
  ASSERT_TRUE(file.Open(cIGZFile::accessRead, cIGZFile::openExisting,
                        cIGZFile::shareRead));
  EXPECT_EQ(Read(file, 100), "shortcut bytes");
}

}  // namespace
