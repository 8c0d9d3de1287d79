// The stand-in's lock files (FileSystem::CreateLockFile): an advisory
// lock (flock) on a file, which its holder removes before it lets go.
// Each is a number of this process's own table (handle_table.h), closed
// with CloseHandle like an open file.
#pragma once

#include <string>

#include "platform/posix/files/handle_table.h"
#include "platform/win32_values.h"

namespace platform {

class LockFiles {
 public:
  Handle CreateLockFile(const std::string& path);
  // When |file| is a lock file: removes the file, lets the lock go and
  // returns true, with *closed telling whether that went well. False for
  // any other handle.
  bool Close(Handle file, bool* closed);

 private:
  struct Lock {
    int fd = -1;
    std::string linux_path;
  };

  HandleTable<Lock> locks_;
};

}  // namespace platform
