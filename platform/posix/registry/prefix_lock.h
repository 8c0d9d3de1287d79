// The lock that the stand-in's writers of a prefix's registry take on the
// prefix folder (flock), so that one change at a time reads, edits and
// replaces system.reg.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

struct LockWaits {
  // How long to wait silently before saying on standard error what for.
  std::chrono::milliseconds notice{2000};
  // How long to wait in all before giving up.
  std::chrono::milliseconds give_up{60000};
};

// Holds the lock of a prefix folder from Take until it is destroyed.
class PrefixLock {
 public:
  PrefixLock() = default;
  PrefixLock(const PrefixLock&) = delete;
  PrefixLock& operator=(const PrefixLock&) = delete;
  ~PrefixLock();

  // Takes the lock on |folder|, waiting while another process holds it.
  // kErrorSuccess; kErrorPathNotFound when the folder does not open;
  // kErrorTimeout when the lock stayed taken for |waits.give_up|.
  uint32_t Take(const std::string& folder, const LockWaits& waits = {});

 private:
  int fd_ = -1;
};

}  // namespace platform
