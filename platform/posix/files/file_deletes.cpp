#include "platform/posix/files/file_deletes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/folder_listings.h"
#include "platform/posix/files/side_by_side.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

// A path that DeleteFile may unlink.
struct Deletable {
  MappedPath mapped;
  bool regular = false;  // a file, not a link or a special file
};

// What DeleteFile checks before it unlinks |path|: false, with the last
// error set, when it is no file that may be deleted.
bool CheckDeletable(const std::string& path, Deletable* deletable) {
  MappedPath& mapped = deletable->mapped;
  if (!Map(path, &mapped)) return false;
  struct stat status;
  if (!StatusOf(mapped, Links::kKeep, &status)) return FailOnPath(errno, mapped);
  if (S_ISDIR(status.st_mode)) return Fail(kErrorAccessDenied);
  deletable->regular = S_ISREG(status.st_mode);
  if (deletable->regular && IsReadOnly(status)) return Fail(kErrorAccessDenied);
  return true;
}

// Unlinks a file that CheckDeletable passed: 0, ETXTBSY for a running
// program's file (which Windows refuses to delete), or unlink's errno
// (never ETXTBSY). Safe on any thread.
int UnlinkChecked(const Deletable& deletable) {
  const char* path = deletable.mapped.linux_path.c_str();
  if (deletable.regular) {
    const int probe = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0 && errno == ETXTBSY) return ETXTBSY;
    if (probe >= 0) close(probe);
  }
  return unlink(path) == 0 ? 0 : errno;
}

// The last error of a delete whose UnlinkChecked gave |error|.
bool Report(int error, const MappedPath& mapped) {
  if (error == ETXTBSY) return Fail(kErrorAccessDenied);
  if (error != 0) return FailOnPath(error, mapped);
  return Succeed();
}

}  // namespace

bool DeleteWindowsFile(const std::string& path) {
  Deletable deletable;
  if (!CheckDeletable(path, &deletable)) return false;
  int error = 0;
  ChangeEntry(deletable.mapped.linux_path, EntryChange::kRemoved, [&] {
    error = UnlinkChecked(deletable);
    return error == 0;
  });
  return Report(error, deletable.mapped);
}

// On a file system that discards the blocks of a file as it frees them
// (ext4 mounted with discard), each unlink waits for the disk: a few at
// a time overlap those waits. The checks and the reporting stay on the
// caller's thread; the listings of the folders changed are dropped.
bool DeleteWindowsFiles(const std::vector<std::string>& paths,
                        std::vector<uint32_t>* errors) {
  constexpr size_t kFilesPerThread = 4;
  constexpr size_t kMaxThreads = 16;
  errors->assign(paths.size(), kErrorSuccess);
  std::vector<Deletable> deletable(paths.size());
  std::vector<size_t> checked;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (CheckDeletable(paths[i], &deletable[i])) {
      checked.push_back(i);
    } else {
      (*errors)[i] = GetLastError();
    }
  }
  std::vector<int> unlinked(paths.size(), 0);
  RunSideBySide(checked.size(),
                std::min(kMaxThreads, 1 + checked.size() / kFilesPerThread),
                [&](size_t k) { unlinked[checked[k]] = UnlinkChecked(deletable[checked[k]]); });
  std::set<std::string> folders;
  for (const size_t i : checked) {
    folders.insert(FolderOf(deletable[i].mapped.linux_path));
    if (!Report(unlinked[i], deletable[i].mapped)) (*errors)[i] = GetLastError();
  }
  for (const std::string& folder : folders) ForgetListing(folder);
  for (const uint32_t error : *errors) {
    if (error != kErrorSuccess) return Fail(error);
  }
  return Succeed();
}

}  // namespace platform
