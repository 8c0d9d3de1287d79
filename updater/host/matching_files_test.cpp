/*
 * Runs the wildcard copy and delete on a fake platform and looks at the files that are left. The
 * fixture gives its tests the same small tree on drives C: and D:, to which some add files of
 * their own. One test puts a counting wrapper in front of the fake to see whether a search starts
 * at all.
 */
#include "updater/host/matching_files.h"

#include <gtest/gtest.h>

#include "platform/win32_values.h"
#include "testing/fake_platform.h"
#include "platform/file_system_wrapper.h"

namespace updater {
namespace {

// The last case is a pattern that ends in a backslash: it is its own folder part.
TEST(PatternFolderTest, IsEverythingUpToTheLastBackslash) {
  const struct {
    const char* pattern;
    const char* folder;
  } cases[] = {
      {"C:\\Data\\*.txt", "C:\\Data\\"},
      {"*.dat", ""},
      {"\\*.dat", ""},    // a backslash in the first position does not count
      {"a/b/*.dat", ""},  // only the backslash separates
      {"..\\x\\", "..\\x\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PatternFolder(c.pattern), c.folder) << c.pattern;
}

class MatchingFilesTest : public ::testing::Test {
 protected:
  // The tree has two names matching *.txt in different letter case, a file with another extension,
  // a folder whose own name matches and which holds a file, and an older one.txt in the target
  // folder.
  MatchingFilesTest() {
    fake.files.AddFile("C:\\Data\\one.txt", "1");
    fake.files.AddFile("C:\\Data\\Two.TXT", "2");
    fake.files.AddFile("C:\\Data\\three.bin", "3");
    fake.files.AddFolder("C:\\Data\\sub.txt");
    fake.files.AddFile("C:\\Data\\sub.txt\\deep.txt", "deep");
    fake.files.AddFile("D:\\Out\\one.txt", "old");
  }
  fakes::FakePlatform fake;
};

TEST_F(MatchingFilesTest, CopiesEveryMatchingFileOverExistingOnes) {
  EXPECT_TRUE(CopyMatchingFiles("C:\\Data\\*.txt", "D:\\Out"));
  EXPECT_EQ(fake.files.Contents("D:\\Out\\one.txt"), "1");
  // Found although the pattern is in lower case, and copied with its own spelling.
  EXPECT_EQ(fake.files.Contents("D:\\Out\\Two.TXT"), "2");
  EXPECT_FALSE(fake.files.Exists("D:\\Out\\three.bin"));
  // The folder sub.txt matches by name, yet neither it nor the file inside it is copied.
  EXPECT_FALSE(fake.files.Exists("D:\\Out\\sub.txt"));
  EXPECT_FALSE(fake.files.Exists("D:\\Out\\deep.txt"));
}

TEST_F(MatchingFilesTest, APatternWithoutFolderWorksInTheCurrentFolder) {
  // Found by a bare pattern because C:\Package is the current folder of the fake. The target ends
  // in a backslash here and has none in the other tests; both forms work.
  fake.files.AddFile("C:\\Package\\a.dat", "a");
  EXPECT_TRUE(CopyMatchingFiles("*.dat", "D:\\Out\\"));
  EXPECT_EQ(fake.files.Contents("D:\\Out\\a.dat"), "a");
  EXPECT_TRUE(DeleteMatchingFiles("*.dat"));
  EXPECT_FALSE(fake.files.Exists("C:\\Package\\a.dat"));
}

TEST_F(MatchingFilesTest, NothingToDoGivesFalse) {
  EXPECT_FALSE(CopyMatchingFiles("C:\\Data\\sub*", "D:\\Out"));  // folders only
  EXPECT_FALSE(CopyMatchingFiles("C:\\Data\\*.none", "D:\\Out"));
  EXPECT_FALSE(CopyMatchingFiles("C:\\Nowhere\\*", "D:\\Out"));
  // Two files match here, but the target folder does not exist and is not created, so no copy
  // succeeds.
  EXPECT_FALSE(
      CopyMatchingFiles("C:\\Data\\*.txt", "D:\\Missing"));  // all fail
  EXPECT_FALSE(DeleteMatchingFiles("C:\\Data\\sub*"));
  EXPECT_FALSE(DeleteMatchingFiles(""));
  // The files added by the fixture do not count as changes; a failed copy or delete must not leave
  // one either.
  EXPECT_TRUE(fake.files.Changes().empty());
}

TEST_F(MatchingFilesTest, EmptyArgumentsDoNotSearch) {
  struct CountingSearches : platform::FileSystemWrapper {
    using FileSystemWrapper::FileSystemWrapper;
    platform::Handle FindFirstFile(const std::string& pattern,
                                   platform::FindData* found) override {
      ++searches;
      return FileSystemWrapper::FindFirstFile(pattern, found);
    }
    int searches = 0;
  } counting(fake.files);
  // Declared after the wrapper, so it is destroyed first and never outlives the object it
  // installs.
  platform::ScopedFiles installed(counting);
  EXPECT_FALSE(CopyMatchingFiles("C:\\Data\\*.txt", ""));
  EXPECT_FALSE(CopyMatchingFiles("", "D:\\Out"));
  EXPECT_FALSE(DeleteMatchingFiles(""));
  EXPECT_EQ(counting.searches, 0);
}

TEST_F(MatchingFilesTest, OneFailureDoesNotStopTheOthers) {
  // The read-only file refuses to be replaced, while the copy of one.txt is enough for the result
  // to be true.
  fake.files.AddFile("D:\\Out\\Two.TXT", "read-only",
                     platform::kFileAttributeReadonly);
  EXPECT_TRUE(CopyMatchingFiles("C:\\Data\\*.txt", "D:\\Out"));
  EXPECT_EQ(fake.files.Contents("D:\\Out\\one.txt"), "1");
  EXPECT_EQ(fake.files.Contents("D:\\Out\\Two.TXT"), "read-only");

  // Added after the copy, so that it plays a part in the delete alone.
  fake.files.AddFile("C:\\Data\\ro.txt", "ro",
                     platform::kFileAttributeReadonly);
  EXPECT_TRUE(DeleteMatchingFiles("C:\\Data\\*.txt"));
  EXPECT_TRUE(fake.files.Exists("C:\\Data\\ro.txt"));
  EXPECT_FALSE(fake.files.Exists("C:\\Data\\one.txt"));
  EXPECT_FALSE(fake.files.Exists("C:\\Data\\Two.TXT"));
  EXPECT_TRUE(fake.files.Exists("C:\\Data\\sub.txt\\deep.txt"));
  EXPECT_TRUE(fake.files.Exists("C:\\Data\\three.bin"));
}

}  // namespace
}  // namespace updater
