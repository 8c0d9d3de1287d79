#include "platform/posix/files/wine_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32_values.h"

namespace platform {
namespace {

// A prefix in a temporary folder: dosdevices/c: -> ../drive_c,
// d: -> ../drive_c/Game/Data (a drive inside another), and a game folder with
// names in mixed case. The current folder and WINEPREFIX are restored after.
class WinePrefixFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/wine_paths_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(folder, real), nullptr);
    root_ = real;
    prefix_ = root_ + "/prefix";
    drive_c_ = prefix_ + "/drive_c";
    for (const std::string& path :
         {prefix_, prefix_ + "/dosdevices", drive_c_, drive_c_ + "/Game",
          drive_c_ + "/Game/Data", drive_c_ + "/Soci\xc3\xa9t\xc3\xa9",
          root_ + "/outside"}) {
      ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path;
    }
    ASSERT_EQ(symlink("../drive_c", (prefix_ + "/dosdevices/c:").c_str()), 0);
    ASSERT_EQ(symlink("../drive_c/Game/Data", (prefix_ + "/dosdevices/d:").c_str()),
              0);
    std::ofstream(drive_c_ + "/Game/Data/File.TXT") << "x";
    std::ofstream(drive_c_ + "/Game/README") << "x";
    std::ofstream(drive_c_ + "/Game/ReadMe") << "x";

    const char* old_prefix = getenv("WINEPREFIX");
    had_prefix_ = old_prefix != nullptr;
    if (had_prefix_) old_prefix_ = old_prefix;
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
  }

  void TearDown() override {
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    if (had_prefix_) {
      setenv("WINEPREFIX", old_prefix_.c_str(), 1);
    } else {
      unsetenv("WINEPREFIX");
    }
    EXPECT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0);
  }

  std::string Map(const std::string& windows_path, bool* parent_found) {
    MappedPath mapped;
    uint32_t error = 0;
    EXPECT_TRUE(MapWindowsPath(windows_path, &mapped, &error))
        << windows_path << ": " << error;
    if (parent_found != nullptr) *parent_found = mapped.parent_found;
    return mapped.linux_path;
  }

  uint32_t MapError(const std::string& windows_path) {
    MappedPath mapped;
    uint32_t error = 0;
    EXPECT_FALSE(MapWindowsPath(windows_path, &mapped, &error))
        << windows_path;
    return error;
  }

  std::string root_;
  std::string prefix_;
  std::string drive_c_;
  std::string old_cwd_;
  std::string old_prefix_;
  bool had_prefix_ = false;
};

TEST_F(WinePrefixFixture, DrivesAreTheDosdevicesLinksAndZIsTheRoot) {
  std::vector<Drive> drives = *Drives();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].folder, drive_c_);
  EXPECT_EQ(drives[1].letter, 'D');
  EXPECT_EQ(drives[1].folder, drive_c_ + "/Game/Data");
  EXPECT_EQ(drives[2].letter, 'Z');
  EXPECT_EQ(drives[2].folder, "/");
}

TEST_F(WinePrefixFixture, AZLinkReplacesTheDefault) {
  ASSERT_EQ(symlink((root_ + "/outside").c_str(),
                    (prefix_ + "/dosdevices/z:").c_str()),
            0);
  EXPECT_EQ(Drives()->back().folder, root_ + "/outside");
  EXPECT_EQ(WindowsFormOf(root_ + "/outside/x"), "Z:\\x");
  // No drive holds the temporary folder itself any more.
  EXPECT_EQ(WindowsFormOf(root_), "\\\\?\\unix" + [&] {
              std::string s = root_;
              for (char& c : s) c = c == '/' ? '\\' : c;
              return s;
            }());
  EXPECT_EQ(Map("\\\\?\\unix" + root_ + "/outside", nullptr),
            root_ + "/outside");
}

// The drives are kept between calls while dosdevices is unchanged; its
// time is set back so that the table read is one to keep.
TEST_F(WinePrefixFixture, KeptDrivesFollowChangesOfTheLinksAndTheirTargets) {
  const std::string dosdevices = prefix_ + "/dosdevices";
  auto age_dosdevices = [&] {
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dosdevices.c_str(), old_times, 0), 0);
  };
  ASSERT_EQ(symlink("../drive_e", (dosdevices + "/e:").c_str()), 0);
  age_dosdevices();
  ASSERT_EQ(Drives()->size(), 3u);  // E: leads nowhere yet
  ASSERT_EQ(mkdir((prefix_ + "/drive_e").c_str(), 0777), 0);
  std::vector<Drive> drives = *Drives();
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(drives[2].letter, 'E');
  EXPECT_EQ(drives[2].folder, prefix_ + "/drive_e");

  ASSERT_EQ(unlink((dosdevices + "/d:").c_str()), 0);
  ASSERT_EQ(symlink("../drive_c/Game", (dosdevices + "/d:").c_str()), 0);
  EXPECT_EQ(Map("D:\\Data\\File.TXT", nullptr), drive_c_ + "/Game/Data/File.TXT");
  age_dosdevices();
  EXPECT_EQ(Map("D:\\README", nullptr), drive_c_ + "/Game/README");
  ASSERT_EQ(unlink((dosdevices + "/d:").c_str()), 0);
  EXPECT_EQ(MapError("D:\\README"), kErrorPathNotFound);

  // A dosdevices folder removed and made anew, with the times of the old.
  for (const char* link : {"/c:", "/e:"}) ASSERT_EQ(unlink((dosdevices + link).c_str()), 0);
  ASSERT_EQ(rmdir(dosdevices.c_str()), 0);
  ASSERT_EQ(mkdir(dosdevices.c_str(), 0777), 0);
  ASSERT_EQ(symlink("../drive_c/Game", (dosdevices + "/g:").c_str()), 0);
  age_dosdevices();
  EXPECT_EQ(Map("G:\\README", nullptr), drive_c_ + "/Game/README");
  EXPECT_EQ(MapError("C:\\Game"), kErrorPathNotFound);
}

TEST_F(WinePrefixFixture, WindowsFormPrefersTheClosestDrive) {
  EXPECT_EQ(WindowsFormOf(drive_c_), "C:\\");
  EXPECT_EQ(WindowsFormOf(drive_c_ + "/Game"), "C:\\Game");
  EXPECT_EQ(WindowsFormOf(drive_c_ + "/Game/Data"), "D:\\");
  EXPECT_EQ(WindowsFormOf(prefix_ + "/dosdevices/c:/Game/Data/File.TXT"),
            "D:\\File.TXT");
  std::string outside = root_ + "/outside";
  std::string expected = "Z:" + outside;
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(WindowsFormOf(outside), expected);
}

TEST_F(WinePrefixFixture, WindowsFormIsAnsiText) {
  EXPECT_EQ(WindowsFormOf(drive_c_ + "/Soci\xc3\xa9t\xc3\xa9"),
            "C:\\Soci\xe9t\xe9");
}

TEST_F(WinePrefixFixture, CurrentFolderRoundTrip) {
  ASSERT_EQ(chdir((drive_c_ + "/Game/Data").c_str()), 0);
  std::string current;
  uint32_t error = 0;
  ASSERT_TRUE(WindowsCurrentDirectory(&current, &error));
  EXPECT_EQ(current, "D:\\");
  EXPECT_EQ(Map(current, nullptr), drive_c_ + "/Game/Data");
}

struct MapCase {
  const char* windows_path;
  const char* linux_path;  // below the prefix's drive_c
  bool parent_found;
};

class MapCases : public WinePrefixFixture,
                 public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapCases, MapToTheLinuxPath) {
  ASSERT_EQ(chdir((drive_c_ + "/Game").c_str()), 0);
  bool parent_found = false;
  std::string mapped = Map(GetParam().windows_path, &parent_found);
  EXPECT_EQ(mapped, drive_c_ + GetParam().linux_path);
  EXPECT_EQ(parent_found, GetParam().parent_found);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MapCases,
    ::testing::Values(
        MapCase{"C:\\Game\\Data\\File.TXT", "/Game/Data/File.TXT", true},
        MapCase{"c:\\game\\data\\file.txt", "/Game/Data/File.TXT", true},
        MapCase{"C:/GAME/DATA/FILE.TXT", "/Game/Data/File.TXT", true},
        MapCase{"C:\\\\Game\\\\Data\\", "/Game/Data", true},
        MapCase{"data\\file.txt", "/Game/Data/File.TXT", true},
        MapCase{".\\Data\\.\\File.txt", "/Game/Data/File.TXT", true},
        MapCase{"Data\\..\\..\\Game\\data", "/Game/Data", true},
        MapCase{"..\\..\\..\\..\\Game", "/Game", true},
        MapCase{"\\game\\data", "/Game/Data", true},
        MapCase{"C:data\\file.txt", "/Game/Data/File.TXT", true},
        MapCase{"c:", "/Game", true},
        MapCase{"C:\\", "", true},
        MapCase{"C:\\Game\\Data\\New File.txt", "/Game/Data/New File.txt",
                true},
        MapCase{"C:\\Game\\NEWDIR\\new.txt", "/Game/NEWDIR/new.txt", false},
        MapCase{"C:\\Game\\data\\file.txt\\x", "/Game/Data/File.TXT/x", false},
        MapCase{"C:\\Game\\readme", "/Game/readme", true},
        MapCase{"C:\\Game\\README", "/Game/README", true},
        MapCase{"D:\\File.txt", "/Game/Data/File.TXT", true},
        MapCase{"C:\\Soci\xe9t\xe9\\a", "/Soci\xc3\xa9t\xc3\xa9/a", true},
        MapCase{"C:\\SOCI\xc9T\xc9\\a", "/Soci\xc3\xa9t\xc3\xa9/a", true},
        MapCase{"C:\\Game\\\x80.txt", "/Game/\xe2\x82\xac.txt", true},
        MapCase{"C:\\Game.\\Data\\File.txt. . ", "/Game/Data/File.TXT", true},
        MapCase{"C:\\Game\\Data..\\x", "/Game/Data../x", false},
        MapCase{"C:\\Game\\Data\\...", "/Game/Data", true}));

TEST_F(WinePrefixFixture, ADriveLetterOtherThanTheCurrentOneStartsAtItsRoot) {
  ASSERT_EQ(chdir((drive_c_ + "/Game/Data").c_str()), 0);
  EXPECT_EQ(Map("C:Game", nullptr), drive_c_ + "/Game");
  EXPECT_EQ(Map("D:file.txt", nullptr), drive_c_ + "/Game/Data/File.TXT");
  EXPECT_EQ(Map("\\x", nullptr), drive_c_ + "/Game/Data/x");
}

TEST_F(WinePrefixFixture, PathsThatNameNothingFail) {
  EXPECT_EQ(MapError(""), kErrorPathNotFound);
  EXPECT_EQ(MapError("Q:\\file.txt"), kErrorPathNotFound);
  EXPECT_EQ(MapError("\\\\server\\share\\file.txt"), kErrorPathNotFound);
  EXPECT_EQ(MapError("C:\\Game\\a*b.txt"), kErrorInvalidName);
  EXPECT_EQ(MapError("C:\\Game\\a?b\\c.txt"), kErrorInvalidName);
  EXPECT_EQ(MapError("C:\\Game\\a:b"), kErrorInvalidName);
  EXPECT_EQ(MapError(std::string("C:\\Game\\a\x01")), kErrorInvalidName);
}

TEST_F(WinePrefixFixture, WithoutAPrefixOnlyZExists) {
  setenv("WINEPREFIX", (root_ + "/no-prefix").c_str(), 1);
  std::vector<Drive> drives = *Drives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].letter, 'Z');
  EXPECT_EQ(Map("Z:\\tmp", nullptr), "/tmp");
  EXPECT_EQ(MapError("C:\\x"), kErrorPathNotFound);
}

TEST(WinePrefix, DefaultsToDotWineInHome) {
  const char* old = getenv("WINEPREFIX");
  std::string saved = old != nullptr ? old : "";
  unsetenv("WINEPREFIX");
  std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  EXPECT_EQ(WinePrefix(), home + "/.wine");
  if (old != nullptr) setenv("WINEPREFIX", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
