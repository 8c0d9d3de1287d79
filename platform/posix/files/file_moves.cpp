#include "platform/posix/files/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/file_copy.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/folder_listings.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/win32_values.h"

namespace platform {

bool CopyWindowsFile(const std::string& from, const std::string& to,
                     bool fail_if_exists) {
  MappedPath source;
  MappedPath target;
  if (!Map(from, &source)) return false;
  int in = open(source.linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return FailOnPath(errno, source);
  auto close_in = [in](bool result) {
    close(in);
    return result;
  };
  struct stat in_status;
  if (fstat(in, &in_status) != 0) return close_in(FailWithErrno(errno));
  if (S_ISDIR(in_status.st_mode)) return close_in(Fail(kErrorAccessDenied));
  if (!Map(to, &target)) return close_in(false);
  if (!target.parent_found) return close_in(Fail(kErrorPathNotFound));
  struct stat out_status;
  if (StatusOf(target, Links::kFollow, &out_status)) {
    if (fail_if_exists) return close_in(Fail(kErrorFileExists));
    if (S_ISDIR(out_status.st_mode) || IsReadOnly(out_status)) {
      return close_in(Fail(kErrorAccessDenied));
    }
    if (out_status.st_dev == in_status.st_dev &&
        out_status.st_ino == in_status.st_ino) {
      return close_in(Fail(kErrorSharingViolation));
    }
    // A running program's file cannot be replaced, as on Windows.
    int probe = open(target.linux_path.c_str(),
                     O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) return close_in(FailOnPath(errno, target));
    close(probe);
  }
  int error = 0;
  ChangeEntry(
      target.linux_path, EntryChange::kMade,
      [&] {
        error = PlaceCopy(in, in_status, target.linux_path, !fail_if_exists);
        return error == 0;
      },
      FolderStampOf(target));
  if (error == EEXIST) return close_in(Fail(kErrorFileExists));
  if (error != 0) return close_in(FailOnPath(error, target));
  return close_in(Succeed());
}

bool MoveWindowsFile(const std::string& from, const std::string& to,
                     uint32_t flags) {
  MappedPath source;
  MappedPath target;
  if (!Map(from, &source) || !Map(to, &target)) return false;
  // A move changes the entries of two folders (or renames in one).
  struct ForgetBoth {
    const MappedPath& source;
    const MappedPath& target;
    ~ForgetBoth() {
      ForgetListing(FolderOf(source.linux_path));
      ForgetListing(FolderOf(target.linux_path));
    }
  } forget{source, target};
  struct stat source_status;
  if (!StatusOf(source, Links::kKeep, &source_status)) return FailOnPath(errno, source);
  if (!target.parent_found) return Fail(kErrorPathNotFound);
  const bool replace = (flags & kMoveFileReplaceExisting) != 0;
  struct stat target_status;
  const bool target_exists = StatusOf(target, Links::kKeep, &target_status);
  if (target_exists) {
    const bool same = target_status.st_dev == source_status.st_dev &&
                      target_status.st_ino == source_status.st_ino;
    if (same) {
      // The same entry under another spelling of its name: a rename that
      // changes only letter case, which Windows allows.
      if (rename(source.linux_path.c_str(), target.as_written.c_str()) != 0) {
        return FailOnPath(errno, target);
      }
      return Succeed();
    }
    if (!replace) return Fail(kErrorAlreadyExists);
    if (S_ISDIR(target_status.st_mode) || S_ISDIR(source_status.st_mode) ||
        IsReadOnly(target_status)) {
      return Fail(kErrorAccessDenied);
    }
  }
  int error = 0;
  if (replace) {
    // Windows has no execute bits: a file that replaces another keeps the
    // bits that the one it replaces had, so that a program stays a program.
    const mode_t execute =
        S_ISREG(source_status.st_mode) && target_exists && S_ISREG(target_status.st_mode)
            ? target_status.st_mode & ~source_status.st_mode & 0111
            : 0;
    if (execute != 0) chmod(source.linux_path.c_str(), (source_status.st_mode | execute) & 07777);
    if (rename(source.linux_path.c_str(), target.linux_path.c_str()) != 0) {
      error = errno;
      if (execute != 0) chmod(source.linux_path.c_str(), source_status.st_mode & 07777);
    }
  } else if (renameat2(AT_FDCWD, source.linux_path.c_str(), AT_FDCWD,
                       target.linux_path.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
  }
  if (error == 0) {
    if ((flags & kMoveFileWriteThrough) == 0) return Succeed();
    // The move is on disk once both folders' entries are.
    error = SyncFolder(FolderOf(target.linux_path));
    if (error == 0 && FolderOf(source.linux_path) != FolderOf(target.linux_path))
      error = SyncFolder(FolderOf(source.linux_path));
    return error == 0 ? Succeed() : FailWithErrno(error);
  }
  if (error == EEXIST) return Fail(kErrorAlreadyExists);
  if (error != EXDEV || (flags & kMoveFileCopyAllowed) == 0 ||
      !S_ISREG(source_status.st_mode)) {
    return FailOnPath(error, target);
  }
  // Another file system: copy, then remove the source. When the source
  // cannot be removed, the copy goes again so that nothing is doubled.
  int in = open(source.linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return FailOnPath(errno, source);
  error = PlaceCopy(in, source_status, target.linux_path, replace);
  close(in);
  if (error == EEXIST) return Fail(kErrorAlreadyExists);
  if (error != 0) return FailOnPath(error, target);
  if (unlink(source.linux_path.c_str()) != 0) {
    error = errno;
    unlink(target.linux_path.c_str());
    return FailOnPath(error, source);
  }
  return Succeed();
}

bool LinkWindowsFile(const std::string& path,
                     const std::string& existing) {
  MappedPath source;
  MappedPath target;
  if (!Map(existing, &source) || !Map(path, &target)) return false;
  struct stat status;
  if (!StatusOf(source, Links::kKeep, &status)) return FailOnPath(errno, source);
  if (S_ISDIR(status.st_mode)) return Fail(kErrorAccessDenied);
  if (!target.parent_found) return Fail(kErrorPathNotFound);
  if (!ChangeEntry(
          target.linux_path, EntryChange::kMade,
          [&] { return link(source.linux_path.c_str(), target.linux_path.c_str()) == 0; },
          FolderStampOf(target))) {
    if (errno == EEXIST) return Fail(kErrorAlreadyExists);
    if (errno == EXDEV) return Fail(kErrorNotSameDevice);
    if (errno == EPERM || errno == EOPNOTSUPP) return Fail(kErrorInvalidFunction);
    return FailOnPath(errno, target);
  }
  return Succeed();
}

}  // namespace platform
