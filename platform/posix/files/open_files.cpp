#include "platform/posix/files/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_position.h"
#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/folder_listings.h"

namespace platform {
namespace {

int OpenFlags(bool readable, bool writable) {
  int flags = O_CLOEXEC | O_NOCTTY;
  if (readable && writable) return flags | O_RDWR;
  return flags | (writable ? O_WRONLY : O_RDONLY);
}

}  // namespace

template <typename Use>
bool OpenFiles::WithFile(Handle file, Use use) {
  OpenFile open;
  if (!files_.With(file, [&](const OpenFile& found) { open = found; })) {
    return Fail(kErrorInvalidHandle);
  }
  return use(open);
}

Handle OpenFiles::CreateFile(const std::string& path, uint32_t access,
                             uint32_t /*share*/, uint32_t disposition,
                             uint32_t flags_and_attributes) {
  const bool readable = (access & kGenericRead) != 0;
  const bool writable = (access & kGenericWrite) != 0;
  if (disposition < kCreateNew || disposition > kTruncateExisting ||
      (disposition == kTruncateExisting && !writable)) {
    Fail(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  MappedPath mapped;
  if (!Map(path, &mapped)) return kInvalidHandle;
  const bool new_read_only =
      (flags_and_attributes & kFileAttributeReadonly) != 0;
  // Creating may race with another process making the same file: look
  // again when the exclusive create finds that it exists after all.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat status;
    if (attempt == 0 ? StatusOf(mapped, Links::kFollow, &status)
                     : stat(mapped.linux_path.c_str(), &status) == 0) {
      if (disposition == kCreateNew) {
        Fail(kErrorFileExists);
        return kInvalidHandle;
      }
      const bool truncate =
          disposition == kCreateAlways || disposition == kTruncateExisting;
      int fd = -1;
      if (S_ISDIR(status.st_mode)) {
        if ((flags_and_attributes & kFileFlagBackupSemantics) == 0 ||
            writable || truncate) {
          Fail(kErrorAccessDenied);
          return kInvalidHandle;
        }
        fd = open(mapped.linux_path.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      } else {
        if ((writable || truncate) && IsReadOnly(status)) {
          Fail(kErrorAccessDenied);
          return kInvalidHandle;
        }
        fd = open(mapped.linux_path.c_str(),
                  OpenFlags(readable, writable) | (truncate ? O_TRUNC : 0));
      }
      if (fd < 0) {
        FailOnPath(errno, mapped);
        return kInvalidHandle;
      }
      if (disposition == kCreateAlways && new_read_only) {
        fchmod(fd, status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
      }
      SetLastError(disposition == kCreateAlways || disposition == kOpenAlways
                       ? kErrorAlreadyExists
                       : kErrorSuccess);
      return files_.Add(OpenFile{fd, readable, writable});
    }
    if (errno != ENOENT || disposition == kOpenExisting ||
        disposition == kTruncateExisting) {
      FailOnPath(errno, mapped);
      return kInvalidHandle;
    }
    int fd = -1;
    ChangeEntry(
        mapped.linux_path, EntryChange::kMade,
        [&] {
          fd = open(mapped.linux_path.c_str(),
                    OpenFlags(readable, writable) | O_CREAT | O_EXCL,
                    new_read_only ? 0444 : 0666);
          return fd >= 0;
        },
        attempt == 0 ? FolderStampOf(mapped) : nullptr);
    if (fd >= 0) {
      SetLastError(kErrorSuccess);
      return files_.Add(OpenFile{fd, readable, writable});
    }
    if (errno != EEXIST) {
      FailOnPath(errno, mapped);
      return kInvalidHandle;
    }
  }
  Fail(kErrorSharingViolation);
  return kInvalidHandle;
}

bool OpenFiles::ReadFile(Handle file, void* buffer, uint32_t size,
                         uint32_t* read) {
  if (read != nullptr) *read = 0;
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.readable) return Fail(kErrorAccessDenied);
    char* data = static_cast<char*>(buffer);
    uint32_t total = 0;
    while (total < size) {
      ssize_t got = ::read(open.fd, data + total, size - total);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return FailWithErrno(errno);
      if (got == 0) break;
      total += static_cast<uint32_t>(got);
      if (read != nullptr) *read = total;
    }
    return Succeed();
  });
}

bool OpenFiles::WriteFile(Handle file, const void* buffer, uint32_t size,
                          uint32_t* written) {
  if (written != nullptr) *written = 0;
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.writable) return Fail(kErrorAccessDenied);
    const char* data = static_cast<const char*>(buffer);
    uint32_t total = 0;
    while (total < size) {
      ssize_t put = ::write(open.fd, data + total, size - total);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return FailWithErrno(errno);
      total += static_cast<uint32_t>(put);
      if (written != nullptr) *written = total;
    }
    return Succeed();
  });
}

uint32_t OpenFiles::SetFilePointer(Handle file, int32_t distance,
                                   int32_t* high, uint32_t method) {
  uint32_t result = kInvalidSetFilePointer;
  WithFile(file, [&](const OpenFile& open) {
    // The end is taken from the file's status: seeking there to learn it
    // would move the pointer of a call that then fails.
    off_t base = 0;
    struct stat status;
    if (method == kFileCurrent) {
      base = lseek(open.fd, 0, SEEK_CUR);
    } else if (method == kFileEnd) {
      base = fstat(open.fd, &status) == 0 ? status.st_size : -1;
    } else if (method != kFileBegin) {
      return Fail(kErrorInvalidParameter);
    }
    if (base < 0) return FailWithErrno(errno);
    uint64_t target = 0;
    if (!MoveFilePosition(static_cast<uint64_t>(base), distance, high,
                          &target)) {
      return false;
    }
    if (lseek(open.fd, static_cast<off_t>(target), SEEK_SET) < 0) {
      return FailWithErrno(errno);
    }
    result = TellFilePosition(target, high);
    return true;
  });
  return result;
}

bool OpenFiles::SetEndOfFile(Handle file) {
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.writable) return Fail(kErrorAccessDenied);
    off_t position = lseek(open.fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(open.fd, position) != 0) {
      return FailWithErrno(errno);
    }
    return Succeed();
  });
}

uint32_t OpenFiles::GetFileSize(Handle file, uint32_t* high) {
  uint32_t result = kInvalidFileSize;
  WithFile(file, [&](const OpenFile& open) {
    struct stat status;
    if (fstat(open.fd, &status) != 0) return FailWithErrno(errno);
    result = TellFileSize(static_cast<uint64_t>(status.st_size), high);
    return true;
  });
  return result;
}

bool OpenFiles::FlushFileBuffers(Handle file) {
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.writable) return Fail(kErrorAccessDenied);
    if (fsync(open.fd) != 0) return FailWithErrno(errno);
    return Succeed();
  });
}

bool OpenFiles::CloseHandle(Handle file) {
  OpenFile open;
  if (!files_.Remove(file, &open)) return Fail(kErrorInvalidHandle);
  if (close(open.fd) != 0 && errno != EINTR) return FailWithErrno(errno);
  return Succeed();
}

}  // namespace platform
