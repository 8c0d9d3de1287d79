#include "platform/posix/files/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32_values.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "replace-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder_ = pattern;
    path_ = folder_ + "/system.reg";
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& text) { std::ofstream(path_) << text; }
  std::string Read() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_),
                                             fs::directory_iterator()));
  }
  // The hidden temporaries beside the file.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".system.reg.", 0) == 0) names.push_back(name);
    }
    return names;
  }
  // Starts a writer of |contents| that stops at |step| as |stop| says and
  // returns its process.
  pid_t ChildWriterStoppedAt(ReplaceStep step, const std::string& contents,
                             const std::function<void()>& stop) {
    const pid_t child = fork();
    if (child == 0) {
      ReplaceFileContents(path_, contents, [&](ReplaceStep now) {
        if (now == step) stop();
        return false;
      });
      _exit(0);
    }
    return child;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(ReplaceFile, ReplacesContentsAndKeepsMode) {
  Write("old");
  ASSERT_EQ(0, chmod(path_.c_str(), 0640));
  EXPECT_EQ(kErrorSuccess, ReplaceFileContents(path_, "new contents"));
  EXPECT_EQ("new contents", Read());
  struct stat after;
  ASSERT_EQ(0, stat(path_.c_str(), &after));
  EXPECT_EQ(0640u, after.st_mode & 07777);
  EXPECT_EQ(1u, FilesInFolder());
}

TEST_F(ReplaceFile, FailureAtAnyStepLeavesTheOldFileAlone) {
  for (const ReplaceStep failing : {ReplaceStep::kCreate, ReplaceStep::kWrite,
                                    ReplaceStep::kSync, ReplaceStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    Write("old");
    EXPECT_EQ(kErrorGenFailure,
              ReplaceFileContents(path_, "new", [failing](ReplaceStep step) {
                return step == failing;
              }));
    EXPECT_EQ("old", Read());
    EXPECT_EQ(1u, FilesInFolder());
  }
}

TEST_F(ReplaceFile, MissingFolderIsPathNotFound) {
  EXPECT_EQ(kErrorPathNotFound,
            ReplaceFileContents(folder_ + "/missing/system.reg", "new"));
}

// A writer killed at random moments leaves the old or the new file whole.
TEST_F(ReplaceFile, KilledWriterLeavesOneWholeFile) {
  const std::string first(1 << 20, 'a');
  const std::string second(3 << 19, 'b');
  Write(first);
  std::mt19937 random(12345);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      for (int i = 0;; ++i) ReplaceFileContents(path_, i % 2 ? first : second);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    kill(child, SIGKILL);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    const std::string contents = Read();
    EXPECT_TRUE(contents == first || contents == second)
        << "round " << round << ": " << contents.size() << " bytes";
  }
}

// A writer killed before its rename leaves its temporary; the next write
// removes it, but not the temporary of a writer still at work.
TEST_F(ReplaceFile, NextWriteRemovesTemporariesOfKilledWritersOnly) {
  Write("old");
  // The live writer stops before its rename until the test lets it go on
  // (or ends, closing the pipe).
  struct LiveWriter {
    int go_on[2] = {-1, -1};
    int stopped[2] = {-1, -1};
    pid_t pid = -1;
    ~LiveWriter() {
      for (int fd : {go_on[0], go_on[1], stopped[0], stopped[1]}) close(fd);
      if (pid > 0) waitpid(pid, nullptr, 0);
    }
  } live;
  ASSERT_EQ(0, pipe(live.go_on));
  ASSERT_EQ(0, pipe(live.stopped));
  live.pid = ChildWriterStoppedAt(ReplaceStep::kRename, "live", [&] {
    close(live.go_on[1]);
    char byte = 0;
    if (write(live.stopped[1], &byte, 1) != 1 ||
        read(live.go_on[0], &byte, 1) != 1) {
      _exit(1);
    }
  });
  char byte = 0;
  ASSERT_EQ(1, read(live.stopped[0], &byte, 1));
  ASSERT_EQ(1u, Temporaries().size());
  const std::string live_temporary = Temporaries()[0];

  const pid_t killed = ChildWriterStoppedAt(ReplaceStep::kSync, "lost", [] {
    kill(getpid(), SIGKILL);
  });
  ASSERT_EQ(killed, waitpid(killed, nullptr, 0));
  ASSERT_EQ(2u, Temporaries().size());

  EXPECT_EQ(kErrorSuccess, ReplaceFileContents(path_, "new"));
  EXPECT_EQ("new", Read());
  EXPECT_EQ(std::vector<std::string>{live_temporary}, Temporaries());

  ASSERT_EQ(1, write(live.go_on[1], &byte, 1));
  int status = 0;
  ASSERT_EQ(live.pid, waitpid(live.pid, &status, 0));
  live.pid = -1;
  EXPECT_EQ(0, status);
  EXPECT_EQ("live", Read());
  EXPECT_TRUE(Temporaries().empty());
}

// A link keeps leading to the file, which is replaced in its own folder;
// a dangling link gets its file made.
TEST_F(ReplaceFile, ReplacesTheFileALinkLeadsTo) {
  const std::string real_folder = folder_ + "/real";
  ASSERT_EQ(0, mkdir(real_folder.c_str(), 0755));
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling);
    const std::string target = real_folder + "/target.reg";
    unlink(target.c_str());
    unlink(path_.c_str());
    if (!dangling) std::ofstream(target) << "old";
    ASSERT_EQ(0, symlink("real/target.reg", path_.c_str()));
    EXPECT_EQ(kErrorSuccess, ReplaceFileContents(path_, "new"));
    struct stat link;
    ASSERT_EQ(0, lstat(path_.c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ("new", Read());
    EXPECT_EQ(1u, static_cast<size_t>(std::distance(
                      fs::directory_iterator(real_folder),
                      fs::directory_iterator())));
  }
}

}  // namespace
}  // namespace platform
