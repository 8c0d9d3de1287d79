#include "platform/posix/registry/prefix_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32_values.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Another process's lock is another open of the folder: flock locks belong
// to the open file, not to the process.
TEST(PrefixLock, WaitsForTheHolderSaysSoAndGivesUp) {
  std::string folder = (fs::temp_directory_path() / "lock-XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(folder.data()));
  struct Case {
    const char* name;
    milliseconds notice;
    milliseconds give_up;
    milliseconds held_for;  // 0: not held; -1: held throughout
    uint32_t error;
    bool told;
  };
  const Case cases[] = {
      {"free", milliseconds(0), milliseconds(0), milliseconds(0), kErrorSuccess,
       false},
      {"released before the notice", milliseconds(5000), milliseconds(10000),
       milliseconds(50), kErrorSuccess, false},
      {"released after the notice", milliseconds(10), milliseconds(10000),
       milliseconds(200), kErrorSuccess, true},
      {"never released", milliseconds(10), milliseconds(150),
       milliseconds(-1), kErrorTimeout, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int holder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    std::thread releaser;
    if (c.held_for.count() != 0) {
      ASSERT_EQ(0, flock(holder, LOCK_EX));
      if (c.held_for.count() > 0) {
        releaser = std::thread([&] {
          std::this_thread::sleep_for(c.held_for);
          flock(holder, LOCK_UN);
        });
      }
    }
    testing::internal::CaptureStderr();
    uint32_t error;
    {
      PrefixLock lock;
      error = lock.Take(folder, LockWaits{c.notice, c.give_up});
      if (error == kErrorSuccess) {
        EXPECT_NE(0, flock(holder, LOCK_EX | LOCK_NB));  // held by |lock|
      }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    if (releaser.joinable()) releaser.join();
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(c.told ? "registry: waiting for another process to release its "
                       "lock on the prefix " + folder + "\n"
                     : "",
              said);
    EXPECT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));  // released by |lock|
    close(holder);
  }
  PrefixLock lock;
  EXPECT_EQ(kErrorPathNotFound, lock.Take(folder + "/missing"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace platform
