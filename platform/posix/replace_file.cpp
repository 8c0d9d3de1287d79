#include "platform/posix/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_errors.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

// A missing name here is the folder: the new file is made in it.
uint32_t ErrorOf(int error) {
  return error == ENOENT ? kErrorPathNotFound : ErrorFromErrno(error);
}

bool Fails(const ReplaceFault& fault, ReplaceStep step) {
  if (fault && fault(step)) {
    errno = EIO;
    return true;
  }
  return false;
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

uint32_t ReplaceFileContents(const std::string& path,
                             std::string_view contents,
                             const ReplaceFault& fault) {
  const std::string folder = FolderOf(path);
  std::string temporary =
      folder + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
  if (Fails(fault, ReplaceStep::kCreate)) return ErrorOf(errno);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  struct stat old;
  if (stat(path.c_str(), &old) == 0) {
    // Best effort for the owner: only root may give a file away.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, 0644);
  }
  bool ok = !Fails(fault, ReplaceStep::kWrite) && WriteAll(fd, contents) &&
            !Fails(fault, ReplaceStep::kSync) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !Fails(fault, ReplaceStep::kRename) &&
      rename(temporary.c_str(), path.c_str()) == 0) {
    const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
      fsync(folder_fd);
      close(folder_fd);
    }
    return kErrorSuccess;
  }
  if (ok) error = errno;
  unlink(temporary.c_str());
  return ErrorOf(error);
}

}  // namespace platform
