#include "platform/posix/files/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace platform {

bool ReadFolder(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  names->clear();
  errno = 0;
  while (dirent* entry = readdir(dir)) names->push_back(entry->d_name);
  const int error = errno;
  closedir(dir);
  errno = error;
  return error == 0;
}

std::string RealPath(const std::string& path) {
  // The kernel's own name for an open path costs three calls, where
  // realpath looks at each component in turn; realpath still serves when
  // /proc is not there or names a file that went meanwhile.
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return std::string();
  char name[PATH_MAX];
  const ssize_t size = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(),
                                name, sizeof name);
  close(fd);
  static const std::string kGone = " (deleted)";
  if (size > 0 && static_cast<size_t>(size) < sizeof name && name[0] == '/') {
    std::string resolved(name, static_cast<size_t>(size));
    if (resolved.size() < kGone.size() ||
        resolved.compare(resolved.size() - kGone.size(), kGone.size(), kGone) != 0)
      return resolved;
  }
  std::unique_ptr<char, decltype(&std::free)> resolved(
      realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

bool FolderStamp::operator==(const FolderStamp& other) const {
  auto fields = [](const FolderStamp& s) {
    return std::tie(s.device, s.inode, s.modified_seconds,
                    s.modified_nanoseconds, s.changed_seconds,
                    s.changed_nanoseconds);
  };
  return fields(*this) == fields(other);
}

bool StampOf(const std::string& folder, FolderStamp* stamp) {
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) return false;
  *stamp = StampFrom(status);
  return true;
}

FolderStamp StampFrom(const struct stat& status) {
  return FolderStamp{status.st_dev,          status.st_ino,
                     status.st_mtim.tv_sec,  status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec,  status.st_ctim.tv_nsec};
}

}  // namespace platform
