// The stand-in's files and folders: Windows paths mapped by the Wine prefix
// conventions (wine_paths.h), Win32 semantics checked here where Linux
// differs. Read-only is the absence of every write permission bit and is
// checked by this code, since a process running as root passes every
// permission check of the kernel. Share modes are accepted and not enforced:
// Linux has no such locks between unrelated processes. file_system.md lists
// every place where the stand-in differs from Windows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_copy.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/folder_listings.h"
#include "platform/posix/files/handle_table.h"
#include "platform/posix/files/side_by_side.h"
#include "platform/posix/files/wildcard.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/posix/text/ansi_names.h"

namespace platform {
namespace {

struct OpenFile {
  int fd = -1;
  bool readable = false;
  bool writable = false;
};

struct Search {
  std::vector<FindData> entries;
  size_t next = 0;
};

bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint32_t AttributesOf(const struct stat& status) {
  uint32_t attributes = S_ISDIR(status.st_mode) ? kFileAttributeDirectory
                                                : kFileAttributeArchive;
  if (IsReadOnly(status)) attributes |= kFileAttributeReadonly;
  return attributes;
}

// stat, or lstat for a link whose target is missing.
bool StatusOf(const std::string& path, struct stat* status) {
  return stat(path.c_str(), status) == 0 || lstat(path.c_str(), status) == 0;
}

enum class Links { kFollow, kKeep };

// stat (kFollow) or lstat (kKeep) of a mapped path, taken from what the
// mapping saw when that tells it: a path that is missing, or one that
// exists and, to be followed, is no link.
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

// StatusOf for a mapped path: stat, or lstat for a link whose target is
// missing.
bool StatusOf(const MappedPath& mapped, struct stat* status) {
  return StatusOf(mapped, Links::kFollow, status) || StatusOf(mapped, Links::kKeep, status);
}

// The stamp of the mapped path's folder, when the mapping took it.
const FolderStamp* FolderStampOf(const MappedPath& mapped) {
  return mapped.folder_stamped ? &mapped.folder_stamp : nullptr;
}

std::string FolderOf(const std::string& linux_path) {
  const size_t slash = linux_path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/"
                                                  : linux_path.substr(0, slash);
}

// fsync of a folder: 0 or the errno.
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

// The error of a failed call on |mapped|: a missing entry is "file not
// found" in an existing folder and "path not found" otherwise.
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

int OpenFlags(bool readable, bool writable) {
  int flags = O_CLOEXEC | O_NOCTTY;
  if (readable && writable) return flags | O_RDWR;
  return flags | (writable ? O_WRONLY : O_RDONLY);
}

// Splits a search pattern into its folder part (empty for the current
// folder) and its last component.
void SplitPattern(const std::string& pattern, std::string* folder,
                  std::string* name) {
  size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string::npos) {
    *folder = pattern.substr(0, separator + 1);
    *name = pattern.substr(separator + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    *folder = pattern.substr(0, 2);
    *name = pattern.substr(2);
  } else {
    *folder = ".";
    *name = pattern;
  }
}

bool ComesBefore(const FindData& a, const FindData& b) {
  auto rank = [](const std::string& name) {
    return name == "." ? 0 : name == ".." ? 1 : 2;
  };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [](char x, char y) {
        return static_cast<unsigned char>(UpperAnsi(x)) <
               static_cast<unsigned char>(UpperAnsi(y));
      });
}

class PosixFileSystem final : public FileSystem {
 public:
  Handle CreateFile(const std::string& path, uint32_t access, uint32_t share,
                    uint32_t disposition,
                    uint32_t flags_and_attributes) override;
  bool ReadFile(Handle file, void* buffer, uint32_t size,
                uint32_t* read) override;
  bool WriteFile(Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override;
  uint32_t SetFilePointer(Handle file, int32_t distance,
                          uint32_t method) override;
  bool SetEndOfFile(Handle file) override;
  uint32_t GetFileSize(Handle file) override;
  bool FlushFileBuffers(Handle file) override;
  bool CloseHandle(Handle file) override;
  Handle FindFirstFile(const std::string& pattern, FindData* found) override;
  bool FindNextFile(Handle search, FindData* found) override;
  bool FindClose(Handle search) override;
  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool LookUpMoveFileEx() override;
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override;
  bool DeleteFile(const std::string& path) override;
  bool DeleteFiles(const std::vector<std::string>& paths,
                   std::vector<uint32_t>* errors) override;
  bool CreateHardLink(const std::string& path,
                      const std::string& existing) override;
  bool FlushFolder(const std::string& path) override;
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  uint32_t GetFileAttributes(const std::string& path) override;
  bool GetFinalPathName(const std::string& path,
                        std::string* final_path) override;
  bool SetFileAttributes(const std::string& path,
                         uint32_t attributes) override;
  uint32_t GetCurrentDirectory(uint32_t size, char* buffer) override;

 private:
  // Runs |use| on the open file |file|; false (kErrorInvalidHandle) when
  // |file| is not an open file.
  template <typename Use>
  bool WithFile(Handle file, Use use) {
    OpenFile open;
    if (!files_.With(file, [&](const OpenFile& found) { open = found; })) {
      return Fail(kErrorInvalidHandle);
    }
    return use(open);
  }

  bool Move(const std::string& from, const std::string& to, uint32_t flags);

  HandleTable<OpenFile> files_;
  HandleTable<Search> searches_;
  std::atomic<bool> move_file_ex_found_{false};
};

Handle PosixFileSystem::CreateFile(const std::string& path, uint32_t access,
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

bool PosixFileSystem::ReadFile(Handle file, void* buffer, uint32_t size,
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

bool PosixFileSystem::WriteFile(Handle file, const void* buffer, uint32_t size,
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

uint32_t PosixFileSystem::SetFilePointer(Handle file, int32_t distance,
                                         uint32_t method) {
  uint32_t result = kInvalidSetFilePointer;
  WithFile(file, [&](const OpenFile& open) {
    off_t base = 0;
    if (method == kFileCurrent) {
      base = lseek(open.fd, 0, SEEK_CUR);
    } else if (method == kFileEnd) {
      base = lseek(open.fd, 0, SEEK_END);
    } else if (method != kFileBegin) {
      return Fail(kErrorInvalidParameter);
    }
    if (base < 0) return FailWithErrno(errno);
    const off_t target = base + distance;
    if (target < 0) return Fail(kErrorNegativeSeek);
    if (lseek(open.fd, target, SEEK_SET) < 0) return FailWithErrno(errno);
    result = static_cast<uint32_t>(target);
    return Succeed();
  });
  return result;
}

bool PosixFileSystem::SetEndOfFile(Handle file) {
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.writable) return Fail(kErrorAccessDenied);
    off_t position = lseek(open.fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(open.fd, position) != 0) {
      return FailWithErrno(errno);
    }
    return Succeed();
  });
}

uint32_t PosixFileSystem::GetFileSize(Handle file) {
  uint32_t result = kInvalidFileSize;
  WithFile(file, [&](const OpenFile& open) {
    struct stat status;
    if (fstat(open.fd, &status) != 0) return FailWithErrno(errno);
    result = static_cast<uint32_t>(status.st_size);
    return Succeed();
  });
  return result;
}

bool PosixFileSystem::FlushFileBuffers(Handle file) {
  return WithFile(file, [&](const OpenFile& open) {
    if (!open.writable) return Fail(kErrorAccessDenied);
    if (fsync(open.fd) != 0) return FailWithErrno(errno);
    return Succeed();
  });
}

bool PosixFileSystem::CloseHandle(Handle file) {
  OpenFile open;
  if (!files_.Remove(file, &open)) return Fail(kErrorInvalidHandle);
  if (close(open.fd) != 0 && errno != EINTR) return FailWithErrno(errno);
  return Succeed();
}

Handle PosixFileSystem::FindFirstFile(const std::string& pattern,
                                      FindData* found) {
  std::string folder_text;
  std::string name_pattern;
  SplitPattern(pattern, &folder_text, &name_pattern);
  MappedPath folder;
  if (!Map(folder_text, &folder)) return kInvalidHandle;
  std::vector<std::string> names;
  if (!ReadFolder(folder.linux_path, &names)) {
    Fail(errno == EACCES    ? kErrorAccessDenied
         : errno == ENOTDIR ? kErrorInvalidName
                            : kErrorPathNotFound);
    return kInvalidHandle;
  }
  Search search;
  for (const std::string& linux_name : names) {
    const std::string name = AnsiNameOf(linux_name);
    if (folder.is_root && (name == "." || name == "..")) continue;
    if (name_pattern.empty() || !MatchesWildcard(name_pattern, name)) continue;
    struct stat status;
    std::string linux_path = folder.linux_path + "/" + linux_name;
    if (!StatusOf(linux_path, &status)) continue;  // gone meanwhile
    FindData data;
    data.attributes = AttributesOf(status);
    data.size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    data.name = name;
    search.entries.push_back(std::move(data));
  }
  if (search.entries.empty()) {
    Fail(kErrorFileNotFound);
    return kInvalidHandle;
  }
  std::sort(search.entries.begin(), search.entries.end(), ComesBefore);
  *found = search.entries[0];
  search.next = 1;
  SetLastError(kErrorSuccess);
  return searches_.Add(std::move(search));
}

bool PosixFileSystem::FindNextFile(Handle search, FindData* found) {
  bool more = false;
  if (!searches_.With(search, [&](Search& open) {
        if (open.next < open.entries.size()) {
          *found = open.entries[open.next++];
          more = true;
        }
      })) {
    return Fail(kErrorInvalidHandle);
  }
  return more ? Succeed() : Fail(kErrorNoMoreFiles);
}

bool PosixFileSystem::FindClose(Handle search) {
  Search closed;
  if (!searches_.Remove(search, &closed)) return Fail(kErrorInvalidHandle);
  return Succeed();
}

bool PosixFileSystem::CopyFile(const std::string& from, const std::string& to,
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

bool PosixFileSystem::MoveFile(const std::string& from, const std::string& to) {
  return Move(from, to, kMoveFileCopyAllowed);
}

bool PosixFileSystem::LookUpMoveFileEx() {
  move_file_ex_found_ = true;
  return true;
}

bool PosixFileSystem::MoveFileEx(const std::string& from, const std::string& to,
                                 uint32_t flags) {
  if (!move_file_ex_found_) return Fail(kErrorInvalidFunction);
  return Move(from, to, flags);
}

bool PosixFileSystem::Move(const std::string& from, const std::string& to,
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
  if (StatusOf(target, Links::kKeep, &target_status)) {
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
    if (rename(source.linux_path.c_str(), target.linux_path.c_str()) != 0) {
      error = errno;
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

bool PosixFileSystem::DeleteFile(const std::string& path) {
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
bool PosixFileSystem::DeleteFiles(const std::vector<std::string>& paths,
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

bool PosixFileSystem::CreateHardLink(const std::string& path,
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

bool PosixFileSystem::FlushFolder(const std::string& path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return false;
  struct stat status;
  if (stat(mapped.linux_path.c_str(), &status) != 0) {
    return FailOnPath(errno, mapped);
  }
  if (!S_ISDIR(status.st_mode)) return Fail(kErrorDirectory);
  const int error = SyncFolder(mapped.linux_path);
  return error == 0 ? Succeed() : FailWithErrno(error);
}

// One syncfs per file system holds every file's data and every folder's
// entries: far cheaper than an fsync each, which commits the file
// system's log once per call.
bool PosixFileSystem::FlushFilesAndFolders(const std::vector<std::string>& files,
                                           const std::vector<std::string>& folders) {
  std::map<dev_t, std::string> volumes;  // device -> a path on it
  for (const std::vector<std::string>* paths : {&files, &folders}) {
    const bool want_folder = paths == &folders;
    for (const std::string& path : *paths) {
      MappedPath mapped;
      if (!Map(path, &mapped)) return false;
      struct stat status;
      if (!StatusOf(mapped, Links::kFollow, &status)) return FailOnPath(errno, mapped);
      if (want_folder && !S_ISDIR(status.st_mode)) return Fail(kErrorDirectory);
      if (!want_folder && S_ISDIR(status.st_mode)) return Fail(kErrorAccessDenied);
      volumes.emplace(status.st_dev, mapped.linux_path);
    }
  }
  for (const auto& [device, linux_path] : volumes) {
    const int fd = open(linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return FailWithErrno(errno);
    const int error = syncfs(fd) == 0 ? 0 : errno;
    close(fd);
    if (error != 0) return FailWithErrno(error);
  }
  return Succeed();
}

bool PosixFileSystem::CreateDirectory(const std::string& path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return false;
  if (mapped.is_root) return Fail(kErrorAlreadyExists);
  if (!mapped.parent_found) return Fail(kErrorPathNotFound);
  if (!ChangeEntry(mapped.linux_path, EntryChange::kMade, [&] {
        return mkdir(mapped.linux_path.c_str(), 0777) == 0;
      })) {
    return FailOnPath(errno, mapped);
  }
  return Succeed();
}

bool PosixFileSystem::RemoveDirectory(const std::string& path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return false;
  struct stat status;
  if (lstat(mapped.linux_path.c_str(), &status) != 0) {
    return FailOnPath(errno, mapped);
  }
  if (!S_ISDIR(status.st_mode)) return Fail(kErrorDirectory);
  // The current folder is in use by this process, as on Windows.
  struct stat current;
  if (stat(".", &current) == 0 && current.st_dev == status.st_dev &&
      current.st_ino == status.st_ino) {
    return Fail(kErrorSharingViolation);
  }
  if (!ChangeEntry(mapped.linux_path, EntryChange::kRemoved, [&] {
        return rmdir(mapped.linux_path.c_str()) == 0;
      })) {
    return errno == EEXIST ? Fail(kErrorDirNotEmpty)
                           : FailOnPath(errno, mapped);
  }
  return Succeed();
}

uint32_t PosixFileSystem::GetFileAttributes(const std::string& path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return kInvalidFileAttributes;
  struct stat status;
  if (!StatusOf(mapped, &status)) {
    FailOnPath(errno, mapped);
    return kInvalidFileAttributes;
  }
  SetLastError(kErrorSuccess);
  return AttributesOf(status);
}

bool PosixFileSystem::GetFinalPathName(const std::string& path,
                                       std::string* final_path) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return false;
  const std::string resolved = RealPath(mapped.linux_path);
  if (resolved.empty()) return FailOnPath(errno, mapped);
  *final_path = WindowsFormOfRealPath(resolved);
  return Succeed();
}

bool PosixFileSystem::SetFileAttributes(const std::string& path,
                                        uint32_t attributes) {
  MappedPath mapped;
  if (!Map(path, &mapped)) return false;
  struct stat status;
  if (stat(mapped.linux_path.c_str(), &status) != 0) {
    return FailOnPath(errno, mapped);
  }
  // Windows keeps the read-only mark of a folder without acting on it;
  // here, as in Wine, a folder's permissions stay as they are.
  if (S_ISDIR(status.st_mode)) return Succeed();
  mode_t mode = status.st_mode & 07777;
  if ((attributes & kFileAttributeReadonly) != 0) {
    mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (IsReadOnly(status)) {
    mode |= S_IWUSR;
  }
  if (mode != (status.st_mode & 07777) &&
      chmod(mapped.linux_path.c_str(), mode) != 0) {
    return FailOnPath(errno, mapped);
  }
  return Succeed();
}

uint32_t PosixFileSystem::GetCurrentDirectory(uint32_t size, char* buffer) {
  std::string current;
  uint32_t error = kErrorSuccess;
  if (!WindowsCurrentDirectory(&current, &error)) {
    Fail(error);
    return 0;
  }
  const uint32_t length = static_cast<uint32_t>(current.size());
  if (size <= length) return length + 1;
  std::copy(current.begin(), current.end(), buffer);
  buffer[length] = '\0';
  SetLastError(kErrorSuccess);
  return length;
}

}  // namespace

FileSystem& BackendFiles() {
  static PosixFileSystem files;
  return files;
}

}  // namespace platform
