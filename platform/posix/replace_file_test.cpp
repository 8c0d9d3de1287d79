#include "platform/posix/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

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

  std::string folder_;
  std::string path_;
};

TEST_F(ReplaceFile, ReplacesContentsAndKeepsMode) {
  Write("old");
  // 0640 differs from the 0644 given to a file that had no predecessor, so the check below can
  // tell a kept mode from the default.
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
  // 1048576 and 1572864 bytes of different letters: a cut or mixed file equals neither.
  const std::string first(1 << 20, 'a');
  const std::string second(3 << 19, 'b');
  Write(first);
  std::mt19937 random(12345);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      // The loop has no way out: the child runs until the parent's SIGKILL.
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

}  // namespace
}  // namespace platform
