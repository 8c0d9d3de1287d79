#include "platform/posix/registry/prefix_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/win32_values.h"

namespace platform {

PrefixLock::~PrefixLock() {
  if (fd_ >= 0) close(fd_);
}

uint32_t PrefixLock::Take(const std::string& folder, const LockWaits& waits) {
  using Clock = std::chrono::steady_clock;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kErrorPathNotFound;
  const Clock::time_point start = Clock::now();
  bool told = false;
  auto pause = std::chrono::milliseconds(1);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const Clock::duration waited = Clock::now() - start;
    if (waited >= waits.give_up) {
      close(fd);
      return kErrorTimeout;
    }
    if (!told && waited >= waits.notice) {
      std::fprintf(stderr,
                   "registry: waiting for another process to release its "
                   "lock on the prefix %s\n",
                   folder.c_str());
      told = true;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return kErrorSuccess;
}

}  // namespace platform
