#include "platform/posix/files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/win32_values.h"

namespace platform {

bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint32_t AttributesOf(const struct stat& status) {
  uint32_t attributes = S_ISDIR(status.st_mode) ? kFileAttributeDirectory
                                                : kFileAttributeArchive;
  if (IsReadOnly(status)) attributes |= kFileAttributeReadonly;
  return attributes;
}

bool StatusOf(const std::string& path, struct stat* status) {
  return stat(path.c_str(), status) == 0 || lstat(path.c_str(), status) == 0;
}

bool StatusOf(const MappedPath& mapped, Links links, struct stat* status) {
  if (mapped.found && (links == Links::kKeep || !S_ISLNK(mapped.status.st_mode))) {
    *status = mapped.status;
    return true;
  }
  if (mapped.missing) {
    errno = ENOENT;
    return false;
  }
  const char* path = mapped.linux_path.c_str();
  return (links == Links::kFollow ? stat(path, status) : lstat(path, status)) == 0;
}

bool StatusOf(const MappedPath& mapped, struct stat* status) {
  return StatusOf(mapped, Links::kFollow, status) || StatusOf(mapped, Links::kKeep, status);
}

const FolderStamp* FolderStampOf(const MappedPath& mapped) {
  return mapped.folder_stamped ? &mapped.folder_stamp : nullptr;
}

int SyncFolder(const std::string& linux_folder) {
  const int fd = open(linux_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

bool Map(const std::string& path, MappedPath* mapped) {
  uint32_t error = kErrorSuccess;
  if (MapWindowsPath(path, mapped, &error)) return true;
  return Fail(error);
}

bool MapFolder(const std::string& path, MappedPath* mapped) {
  if (!Map(path, mapped)) return false;
  struct stat status;
  if (stat(mapped->linux_path.c_str(), &status) != 0) return FailOnPath(errno, *mapped);
  if (!S_ISDIR(status.st_mode)) return Fail(kErrorDirectory);
  return true;
}

bool FailOnPath(int error, const MappedPath& mapped) {
  if ((error == ENOENT || error == ENOTDIR) && !mapped.parent_found) {
    return Fail(kErrorPathNotFound);
  }
  if (error == ENOTDIR) return Fail(kErrorPathNotFound);
  return FailWithErrno(error);
}

bool Succeed() {
  SetLastError(kErrorSuccess);
  return true;
}

}  // namespace platform
