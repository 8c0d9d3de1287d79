#include "platform/posix/files/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr size_t kRandomPart = 6;  // the XXXXXX of mkostemp

// A missing name here is the folder: the new file is made in it.
uint32_t ErrorOf(int error) {
  errno = error;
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

// The file that |path| leads to through symbolic links; false with errno
// ELOOP for a chain too long to follow. A dangling link leads to the name
// that it holds, where the file is then made.
bool FollowLinks(std::string path, std::string* file) {
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      *file = path;
      return true;
    }
    std::vector<char> target(static_cast<size_t>(status.st_size) + 256);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) == target.size()) {
      *file = path;  // changed meanwhile: the rename decides
      return true;
    }
    std::string next(target.data(), static_cast<size_t>(length));
    path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

bool IsTemporaryName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kRandomPart ||
      entry.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Removes the temporaries of |folder|/|prefix|XXXXXX whose writer is gone:
// a live writer holds the lock of its temporary.
void RemoveStaleTemporaries(const std::string& folder,
                            const std::string& prefix) {
  std::vector<std::string> names;
  if (!ReadFolder(folder, &names)) return;
  for (const std::string& name : names) {
    if (!IsTemporaryName(name, prefix)) continue;
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat status;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &status) == 0 &&
        S_ISREG(status.st_mode)) {
      unlink(path.c_str());  // still locked: no writer can take it up
    }
    close(fd);
  }
}

// Makes and locks a new temporary from |pattern|. The lock is taken after
// the file is made, so a cleaner may have taken it for a leftover first:
// the name must still be this file once it is locked.
int NewLockedTemporary(std::string* pattern) {
  const std::string model = *pattern;
  for (;;) {
    *pattern = model;
    const int fd = mkostemp(pattern->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened;
    struct stat named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
        lstat(pattern->c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
      return fd;
    }
    close(fd);
  }
}

}  // namespace

uint32_t ReplaceFileContents(const std::string& path,
                             std::string_view contents,
                             const ReplaceFault& fault) {
  std::string file;
  if (!FollowLinks(path, &file)) return ErrorOf(errno);
  const std::string folder = FolderOf(file);
  const std::string prefix = "." + NameOf(file) + ".";
  RemoveStaleTemporaries(folder, prefix);
  std::string temporary = folder + "/" + prefix + "XXXXXX";
  if (Fails(fault, ReplaceStep::kCreate)) return ErrorOf(errno);
  const int fd = NewLockedTemporary(&temporary);
  if (fd < 0) return ErrorOf(errno);
  struct stat old;
  if (stat(file.c_str(), &old) == 0) {
    // Best effort for the owner: only root may give a file away.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, 0644);
  }
  const bool ok = !Fails(fault, ReplaceStep::kWrite) &&
                  WriteAll(fd, contents) &&
                  !Fails(fault, ReplaceStep::kSync) && fdatasync(fd) == 0 &&
                  !Fails(fault, ReplaceStep::kRename) &&
                  rename(temporary.c_str(), file.c_str()) == 0;
  const int error = errno;
  if (!ok) unlink(temporary.c_str());
  // Closing gives up the lock, so only after the rename or the removal.
  close(fd);
  if (!ok) return ErrorOf(error);
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return kErrorSuccess;
}

}  // namespace platform
