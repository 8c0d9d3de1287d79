#include "platform/posix/files/lock_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/folder_listings.h"

namespace platform {

Handle LockFiles::CreateLockFile(const std::string& path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return kInvalidHandle;
  const std::string& linux_path = mapped.linux_path;
  // A holder removes the file before it lets go: a lock taken on a file
  // that is no longer at the path was taken too late, and the path is
  // opened again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = -1;
    ChangeEntry(linux_path, EntryChange::kMade, [&] {
      fd = open(linux_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
      return fd >= 0;
    });
    if (fd < 0) {
      FailOnPath(errno, mapped);
      return kInvalidHandle;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) {
        Fail(kErrorSharingViolation);
      } else {
        FailWithErrno(error);
      }
      return kInvalidHandle;
    }
    struct stat held, now;
    if (fstat(fd, &held) == 0 && stat(linux_path.c_str(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
      Succeed();
      return locks_.Add(Lock{fd, linux_path});
    }
    close(fd);
  }
  Fail(kErrorSharingViolation);
  return kInvalidHandle;
}

bool LockFiles::Close(Handle file, bool* closed) {
  Lock lock;
  if (!locks_.Remove(file, &lock)) return false;
  int error = 0;
  ChangeEntry(lock.linux_path, EntryChange::kRemoved, [&] {
    const bool removed = unlink(lock.linux_path.c_str()) == 0;
    if (!removed) error = errno;
    return removed;
  });
  if (close(lock.fd) != 0 && errno != EINTR && error == 0) error = errno;
  *closed = error == 0 ? Succeed() : FailWithErrno(error);
  return true;
}

}  // namespace platform
