#include "platform/posix/files/file_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/posix/files/folder_entries.h"

namespace platform {
namespace {

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int ReadWriteCopy(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (int error = WriteAll(to, buffer.data(), static_cast<size_t>(got))) {
      return error;
    }
  }
}

// Renames |from| onto |to|; without |replace| an existing |to| stays and the
// result is EEXIST.
int RenameInto(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link fails just the same
  // on an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

}  // namespace

int CopyFileContents(int from, int to) {
  bool copied_any = false;
  for (;;) {
    ssize_t copied =
        copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (copied > 0) {
      copied_any = true;
      continue;
    }
    if (copied == 0) return 0;
    if (errno == EINTR) continue;
    if (!copied_any && (errno == EXDEV || errno == EINVAL ||
                        errno == ENOSYS || errno == EOPNOTSUPP ||
                        errno == EBADF)) {
      return ReadWriteCopy(from, to);
    }
    return errno;
  }
}

int PlaceCopy(int from, const struct stat& from_status,
              const std::string& target, bool replace) {
  std::string temporary =
      FolderOf(target) + "/." + NameOf(target) + ".copy-XXXXXX";
  int to = mkostemp(&temporary[0], O_CLOEXEC);
  if (to < 0) return errno;
  int error = CopyFileContents(from, to);
  if (error == 0 && fchmod(to, from_status.st_mode & 0777) != 0) error = errno;
  const struct timespec times[2] = {from_status.st_atim, from_status.st_mtim};
  if (error == 0 && futimens(to, times) != 0) error = errno;
  if (close(to) != 0 && error == 0) error = errno;
  if (error == 0) error = RenameInto(temporary, target, replace);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace platform
