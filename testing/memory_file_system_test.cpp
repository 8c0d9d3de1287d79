// The in-memory file system's paths and searches, which every test that
// uses it relies on.
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fakes {
namespace {

std::vector<std::string> Names(MemoryFileSystem& files,
                               const std::string& pattern) {
  std::vector<std::string> names;
  platform::FindData found;
  const platform::Handle search = files.FindFirstFile(pattern, &found);
  if (search == platform::kInvalidHandle) return names;
  do {
    names.push_back(found.name);
  } while (files.FindNextFile(search, &found));
  files.FindClose(search);
  return names;
}

TEST(MemoryFileSystem, PathsInEveryFormReachTheSameFile) {
  MemoryFileSystem files("C:\\Package\\Sub");
  files.AddFile("C:\\Package\\Data\\a.txt", "A");
  const char* const forms[] = {
      "C:\\Package\\Data\\a.txt", "c:/package/data/A.TXT",
      "..\\Data\\a.txt",          ".\\..\\Data\\.\\a.txt",
      "\\Package\\Data\\a.txt",   "C:Package\\Data\\a.txt",
      "C:\\..\\Package\\\\Data\\a.txt",
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    EXPECT_EQ("A", files.Contents(form));
  }
  EXPECT_TRUE(files.IsFolder("C:"));
  EXPECT_TRUE(files.IsFolder("\\"));
  EXPECT_FALSE(files.Exists("D:\\Package\\Data\\a.txt"));
}

// A search lists the folder's own entries, not those of folders below it or
// of folders whose names start with the same letters.
TEST(MemoryFileSystem, SearchListsOnlyTheFoldersOwnEntries) {
  MemoryFileSystem files("C:\\Package");
  files.AddFile("C:\\Data\\one.dat", "1");
  files.AddFile("C:\\Data\\Two.dat", "2");
  files.AddFile("C:\\Data\\Deeper\\three.dat", "3");
  files.AddFile("C:\\Data Old\\four.dat", "4");
  files.AddFile("C:\\DataX\\five.dat", "5");
  files.AddFile("C:\\top.dat", "t");
  EXPECT_EQ((std::vector<std::string>{".", "..", "Deeper", "one.dat", "Two.dat"}),
            Names(files, "c:\\data\\*"));
  EXPECT_EQ((std::vector<std::string>{"one.dat", "Two.dat"}),
            Names(files, "C:\\Data\\*.dat"));
  EXPECT_EQ((std::vector<std::string>{"Data", "Data Old", "DataX", "Package",
                                      "top.dat"}),
            Names(files, "C:\\*"));
  EXPECT_TRUE(Names(files, "C:\\Missing\\*").empty());
}

// Names match as the system's search matches them, in time that grows with
// the pattern, not with the ways its stars can split a name.
TEST(MemoryFileSystem, SearchesMatchAsTheSystemDoes) {
  MemoryFileSystem files("C:\\Package");
  files.AddFile("C:\\Data\\README", "r");
  files.AddFile("C:\\Data\\\xC9t\xE9.txt", "e");
  files.AddFile("C:\\Data\\" + std::string(80, 'a'), "a");
  const struct {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\Data\\*.*", {".", "..", std::string(80, 'a'), "README", "\xC9t\xE9.txt"}},
      {"C:\\Data\\README.*", {"README"}},
      {"C:\\Data\\\xE9T\xC9.TXT", {"\xC9t\xE9.txt"}},
      {"C:\\Data\\" + [] {
         std::string stars;
         for (int i = 0; i < 70; ++i) stars += "*a";
         return stars;
       }() + "b", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(files, c.pattern), c.names) << c.pattern;
}

}  // namespace
}  // namespace fakes
