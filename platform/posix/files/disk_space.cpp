#include "platform/posix/files/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"

namespace platform {

bool DiskFreeSpace(const std::string& path, uint64_t* free_to_caller, uint64_t* total,
                   uint64_t* total_free) {
  // Windows takes a folder only; a file's path is refused as it is there.
  MappedPath mapped;
  if (!MapFolder(path, &mapped)) return false;
  struct statvfs volume;
  if (statvfs(mapped.linux_path.c_str(), &volume) != 0) return FailWithErrno(errno);
  const uint64_t unit = volume.f_frsize;
  if (free_to_caller != nullptr) *free_to_caller = unit * volume.f_bavail;
  if (total != nullptr) *total = unit * volume.f_blocks;
  if (total_free != nullptr) *total_free = unit * volume.f_bfree;
  return Succeed();
}

}  // namespace platform
