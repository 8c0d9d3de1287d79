// What only the stand-in has to show: how Win32 attributes sit in Linux
// permissions, and what it does where the kernel differs from Windows.
// The behaviours shared with Win32 are in platform/conformance/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/last_error.h"
#include "platform/posix/files/wine_paths.h"

namespace platform {
namespace {

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/posix_files_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(folder, real), nullptr);
    root_ = real;
  }
  void TearDown() override {
    EXPECT_EQ(system(("chmod -R u+w '" + root_ + "' && rm -rf '" + root_ +
                      "'").c_str()),
              0);
  }

  // The Windows form of a path below the temporary folder.
  std::string Windows(const std::string& name) {
    return WindowsFormOf(root_) + "\\" + name;
  }
  std::string Linux(const std::string& name) { return root_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Linux(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  mode_t Mode(const std::string& name) {
    struct stat status;
    EXPECT_EQ(stat(Linux(name).c_str(), &status), 0) << name;
    return status.st_mode & 07777;
  }
  size_t EntriesIn(const std::string& folder) {
    size_t count = 0;
    FindData found;
    Handle search = files_.FindFirstFile(folder + "\\*", &found);
    if (search == kInvalidHandle) return 0;
    do ++count; while (files_.FindNextFile(search, &found));
    files_.FindClose(search);
    return count;
  }

  FileSystem& files_ = BackendFiles();
  std::string root_;
};

TEST_F(PosixFiles, ReadOnlyIsTheAbsenceOfEveryWriteBit) {
  Write("a.txt", "x");
  ASSERT_EQ(chmod(Linux("a.txt").c_str(), 0664), 0);
  ASSERT_TRUE(files_.SetFileAttributes(Windows("a.txt"),
                                       kFileAttributeReadonly));
  EXPECT_EQ(Mode("a.txt"), 0444u);
  EXPECT_EQ(files_.GetFileAttributes(Windows("a.txt")),
            kFileAttributeReadonly | kFileAttributeArchive);

  ASSERT_TRUE(files_.SetFileAttributes(Windows("a.txt"), kFileAttributeNormal));
  EXPECT_EQ(Mode("a.txt"), 0644u);
  EXPECT_EQ(files_.GetFileAttributes(Windows("a.txt")), kFileAttributeArchive);

  // Any write bit makes the file writable, as Wine sees it.
  ASSERT_EQ(chmod(Linux("a.txt").c_str(), 0464), 0);
  EXPECT_EQ(files_.GetFileAttributes(Windows("a.txt")), kFileAttributeArchive);
}

TEST_F(PosixFiles, AFolderKeepsItsPermissions) {
  ASSERT_EQ(mkdir(Linux("folder").c_str(), 0755), 0);
  ASSERT_TRUE(files_.SetFileAttributes(Windows("folder"),
                                       kFileAttributeReadonly));
  EXPECT_EQ(Mode("folder"), 0755u);
  EXPECT_EQ(files_.GetFileAttributes(Windows("folder")),
            kFileAttributeDirectory);
}

TEST_F(PosixFiles, CreateFileWithTheReadOnlyAttributeMakesAReadOnlyFile) {
  Handle file = files_.CreateFile(Windows("a.txt"), kGenericWrite, 0,
                                  kCreateNew, kFileAttributeReadonly);
  ASSERT_NE(file, kInvalidHandle) << GetLastError();
  uint32_t written = 0;
  EXPECT_TRUE(files_.WriteFile(file, "abc", 3, &written));
  EXPECT_TRUE(files_.CloseHandle(file));
  EXPECT_EQ(Mode("a.txt") & 0222, 0u);
  EXPECT_EQ(Read(Linux("a.txt")), "abc");
}

TEST_F(PosixFiles, CopyKeepsTheModeAndTheModificationTime) {
  Write("tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod(Linux("tool").c_str(), 0750), 0);
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Linux("tool").c_str(), times, 0), 0);
  ASSERT_TRUE(files_.CopyFile(Windows("tool"), Windows("copy"), true));
  EXPECT_EQ(Mode("copy"), 0750u);
  struct stat status;
  ASSERT_EQ(stat(Linux("copy").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
}

TEST_F(PosixFiles, ACopyThatFailsHalfwayLeavesTheTargetAsItWas) {
  Write("big", std::string(1 << 20, 'b'));
  Write("target", "old");
  // A file size limit makes the copy fail after the first 64 KiB.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 64 * 1024;
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool copied = files_.CopyFile(Windows("big"), Windows("target"), false);
  const uint32_t error = GetLastError();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(copied);
  EXPECT_EQ(error, kErrorDiskFull);
  EXPECT_EQ(Read(Linux("target")), "old");
  EXPECT_EQ(EntriesIn(WindowsFormOf(root_)), 4u) << ". .. big target";
}

// Windows refuses to delete or replace the file of a running program; Linux
// would allow both, so the stand-in checks.
TEST_F(PosixFiles, ARunningProgramsFileCannotBeDeletedOrReplaced) {
  ASSERT_EQ(system(("cp /bin/sleep '" + Linux("runner") + "'").c_str()), 0);
  Write("other", "other");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(Linux("runner").c_str(), "runner", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the child runs the program (the file is then busy).
  for (int i = 0; i < 500; ++i) {
    int fd = open(Linux("runner").c_str(), O_WRONLY);
    if (fd < 0 && errno == ETXTBSY) break;
    if (fd >= 0) close(fd);
    usleep(10000);
  }
  EXPECT_FALSE(files_.DeleteFile(Windows("runner")));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  // Among many deleted at once, on several threads.
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    Write("x" + std::to_string(i), "x");
    paths.push_back(Windows("x" + std::to_string(i)));
  }
  paths.insert(paths.begin() + 6, Windows("runner"));
  std::vector<uint32_t> errors;
  EXPECT_FALSE(files_.DeleteFiles(paths, &errors));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  std::vector<uint32_t> expected(paths.size(), kErrorSuccess);
  expected[6] = kErrorAccessDenied;
  EXPECT_EQ(errors, expected);
  EXPECT_EQ(EntriesIn(WindowsFormOf(root_)), 4u) << ". .. other runner";
  EXPECT_FALSE(files_.CopyFile(Windows("other"), Windows("runner"), false));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(files_.DeleteFile(Windows("runner"))) << GetLastError();
}

TEST_F(PosixFiles, MoveFileAcrossFileSystemsCopiesThenDeletes) {
  struct stat here;
  struct stat shm;
  if (stat("/dev/shm", &shm) != 0 || stat(root_.c_str(), &here) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  char folder[] = "/dev/shm/posix_files_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string other = folder;
  Write("a.txt", "moved");
  ASSERT_EQ(mkdir(Linux("folder").c_str(), 0777), 0);
  const std::string target = WindowsFormOf(other) + "\\a.txt";

  ASSERT_TRUE(files_.LookUpMoveFileEx());
  EXPECT_FALSE(files_.MoveFileEx(Windows("a.txt"), target, 0));
  EXPECT_EQ(GetLastError(), kErrorNotSameDevice);
  EXPECT_TRUE(files_.MoveFileEx(Windows("a.txt"), target, kMoveFileCopyAllowed))
      << GetLastError();
  EXPECT_EQ(Read(other + "/a.txt"), "moved");
  EXPECT_NE(access(Linux("a.txt").c_str(), F_OK), 0);
  // A folder does not move to another volume, as on Windows.
  EXPECT_FALSE(files_.MoveFile(Windows("folder"),
                               WindowsFormOf(other) + "\\folder"));
  EXPECT_EQ(GetLastError(), kErrorNotSameDevice);
  EXPECT_EQ(system(("rm -rf '" + other + "'").c_str()), 0);
}

TEST_F(PosixFiles, RemovingTheCurrentFolderIsASharingViolation) {
  ASSERT_EQ(mkdir(Linux("here").c_str(), 0777), 0);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(Linux("here").c_str()), 0);
  EXPECT_FALSE(files_.RemoveDirectory(Windows("here")));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(files_.RemoveDirectory(Windows("here")));
}

// As on Windows; Wine 8 replaces the read-only file.
TEST_F(PosixFiles, MoveFileExDoesNotReplaceAReadOnlyFileIs5) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  ASSERT_EQ(chmod(Linux("b.txt").c_str(), 0444), 0);
  ASSERT_TRUE(files_.LookUpMoveFileEx());
  EXPECT_FALSE(files_.MoveFileEx(Windows("a.txt"), Windows("b.txt"),
                                 kMoveFileReplaceExisting));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(Read(Linux("b.txt")), "b");
  EXPECT_EQ(Read(Linux("a.txt")), "a");
}

// Windows has no execute bits: a new version moved over a program keeps
// it a program, and gets no other bits of the old file.
TEST_F(PosixFiles, MoveFileExOverAFileKeepsItsExecuteBits) {
  const struct {
    mode_t source, target, after;
  } cases[] = {{0644, 0755, 0755}, {0600, 0700, 0700}, {0644, 0600, 0644}, {0755, 0644, 0755}};
  ASSERT_TRUE(files_.LookUpMoveFileEx());
  for (const auto& c : cases) {
    Write("new", "new");
    Write("old", "old");
    ASSERT_EQ(chmod(Linux("new").c_str(), c.source), 0);
    ASSERT_EQ(chmod(Linux("old").c_str(), c.target), 0);
    EXPECT_TRUE(files_.MoveFileEx(Windows("new"), Windows("old"),
                                  kMoveFileReplaceExisting | kMoveFileWriteThrough));
    EXPECT_EQ(Mode("old"), c.after) << std::oct << c.source << " over " << c.target;
    EXPECT_EQ(Read(Linux("old")), "new");
  }
}

// A holder killed before it could remove its lock file leaves the file
// and no lock: the next one takes it, and removes it when it lets go.
TEST_F(PosixFiles, ALockFileLeftByAKilledHolderIsTakenAgain) {
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const char taken = BackendFiles().CreateLockFile(Windows("run.lock")) != kInvalidHandle;
    if (write(held[1], &taken, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(held[0], &taken, 1), 1);
  close(held[0]);
  close(held[1]);
  ASSERT_TRUE(taken);
  EXPECT_EQ(files_.CreateLockFile(Windows("run.lock")), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(access(Linux("run.lock").c_str(), F_OK), 0);
  const Handle lock = files_.CreateLockFile(Windows("run.lock"));
  ASSERT_NE(lock, kInvalidHandle) << GetLastError();
  EXPECT_TRUE(files_.CloseHandle(lock));
  EXPECT_EQ(access(Linux("run.lock").c_str(), F_OK), -1);
}

// As on Windows (Wine keeps the old spelling).
TEST_F(PosixFiles, MoveFileToAnotherLetterCaseRenames) {
  Write("name.txt", "x");
  ASSERT_TRUE(files_.MoveFile(Windows("name.txt"), Windows("Name.TXT")));
  EXPECT_EQ(Read(Linux("Name.TXT")), "x");
  EXPECT_NE(access(Linux("name.txt").c_str(), F_OK), 0);
}

TEST_F(PosixFiles, MoveFileExNeedsTheLookUp) {
  // Each test runs in a process of its own under CTest; run alone, an
  // earlier test may have looked the function up already.
  if (files_.MoveFileEx(Windows("a"), Windows("b"), 0) ||
      GetLastError() != kErrorInvalidFunction) {
    GTEST_SKIP() << "looked up earlier in this process";
  }
  EXPECT_TRUE(files_.LookUpMoveFileEx());
  EXPECT_FALSE(files_.MoveFileEx(Windows("a"), Windows("b"), 0));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Names are found without regard to case through listings of their
// folders that this process keeps; what it changes itself and what others
// change (seen by the folder's time stamps) both show at once.
TEST_F(PosixFiles, NamesInAnyCaseFollowChangesOfOursAndOfOthers) {
  ASSERT_EQ(mkdir(Linux("data").c_str(), 0755), 0);
  Write("source.txt", "x");
  auto found = [&](const std::string& name) {
    return files_.GetFileAttributes(Windows("data\\" + name)) !=
           kInvalidFileAttributes;
  };
  ASSERT_FALSE(found("READ.ME"));  // the listing is read and kept
  struct Step {
    const char* what;
    std::function<void()> change;
    bool read_me_found;  // as "READ.ME"
  };
  const Step steps[] = {
      {"we copy read.me",
       [&] {
         ASSERT_TRUE(files_.CopyFile(Windows("source.txt"),
                                     Windows("data\\read.me"), false));
       },
       true},
      {"another program adds Read.Me",
       [&] { Write("data/Read.Me", "y"); },
       false},  // two names match: none is taken
      {"we delete read.me",
       [&] { ASSERT_TRUE(files_.DeleteFile(Windows("data\\read.me"))); },
       true},
      {"another program renames it",
       [&] {
         ASSERT_EQ(rename(Linux("data/Read.Me").c_str(),
                          Linux("data/other").c_str()),
                   0);
       },
       false},
      {"we make a folder read.me",
       [&] { ASSERT_TRUE(files_.CreateDirectory(Windows("data\\read.me"))); },
       true},
      {"we move it away",
       [&] {
         ASSERT_TRUE(files_.MoveFile(Windows("data\\read.me"),
                                     Windows("moved")));
       },
       false},
      {"we create READ.me",
       [&] {
         const Handle file = files_.CreateFile(
             Windows("data\\READ.me"), kGenericWrite, 0, kCreateNew, 0);
         ASSERT_NE(file, kInvalidHandle);
         files_.CloseHandle(file);
       },
       true},
      {"another program removes it",
       [&] { ASSERT_EQ(unlink(Linux("data/READ.me").c_str()), 0); },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(step.read_me_found, found("READ.ME"));
  }
}

}  // namespace
}  // namespace platform
