// The stand-in's files and folders: Windows paths mapped by the Wine prefix
// conventions (wine_paths.h), Win32 semantics checked here where Linux
// differs. Read-only is the absence of every write permission bit and is
// checked by this code, since a process running as root passes every
// permission check of the kernel. Share modes are accepted and not enforced:
// Linux has no such locks between unrelated processes. file_system.md lists
// every place where the stand-in differs from Windows.
//
// The calls on open files, folder searches, copies and moves, and deletes
// are each in a file of their own; the calls on folders and attributes are
// here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/backend.h"
#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/disk_space.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/file_deletes.h"
#include "platform/posix/files/file_moves.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/folder_listings.h"
#include "platform/posix/files/folder_search.h"
#include "platform/posix/files/lock_files.h"
#include "platform/posix/files/open_files.h"
#include "platform/posix/files/wine_paths.h"

namespace platform {
namespace {

class PosixFileSystem final : public FileSystem {
 public:
  Handle CreateFile(const std::string& path, uint32_t access, uint32_t share,
                    uint32_t disposition,
                    uint32_t flags_and_attributes) override {
    return open_files_.CreateFile(path, access, share, disposition,
                                  flags_and_attributes);
  }
  bool ReadFile(Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    return open_files_.ReadFile(file, buffer, size, read);
  }
  bool WriteFile(Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    return open_files_.WriteFile(file, buffer, size, written);
  }
  uint32_t SetFilePointer(Handle file, int32_t distance, int32_t* high,
                          uint32_t method) override {
    return open_files_.SetFilePointer(file, distance, high, method);
  }
  bool SetEndOfFile(Handle file) override {
    return open_files_.SetEndOfFile(file);
  }
  uint32_t GetFileSize(Handle file, uint32_t* high) override {
    return open_files_.GetFileSize(file, high);
  }
  bool FlushFileBuffers(Handle file) override {
    return open_files_.FlushFileBuffers(file);
  }
  bool CloseHandle(Handle file) override {
    bool closed = false;
    if (lock_files_.Close(file, &closed)) return closed;
    return open_files_.CloseHandle(file);
  }

  Handle FindFirstFile(const std::string& pattern, FindData* found) override {
    return searches_.FindFirstFile(pattern, found);
  }
  bool FindNextFile(Handle search, FindData* found) override {
    return searches_.FindNextFile(search, found);
  }
  bool FindClose(Handle search) override {
    return searches_.FindClose(search);
  }

  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override {
    return CopyWindowsFile(from, to, fail_if_exists);
  }
  bool MoveFile(const std::string& from, const std::string& to) override {
    return MoveWindowsFile(from, to, kMoveFileCopyAllowed);
  }
  bool LookUpMoveFileEx() override {
    move_file_ex_found_ = true;
    return true;
  }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    if (!move_file_ex_found_) return Fail(kErrorInvalidFunction);
    return MoveWindowsFile(from, to, flags);
  }
  bool CreateHardLink(const std::string& path,
                      const std::string& existing) override {
    return LinkWindowsFile(path, existing);
  }

  bool DeleteFile(const std::string& path) override {
    return DeleteWindowsFile(path);
  }
  bool DeleteFiles(const std::vector<std::string>& paths,
                   std::vector<uint32_t>* errors) override {
    return DeleteWindowsFiles(paths, errors);
  }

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
  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                          uint64_t* total, uint64_t* total_free) override {
    return DiskFreeSpace(path, free_to_caller, total, total_free);
  }
  Handle CreateLockFile(const std::string& path) override {
    return lock_files_.CreateLockFile(path);
  }

 private:
  OpenFiles open_files_;
  LockFiles lock_files_;
  FolderSearches searches_;
  std::atomic<bool> move_file_ex_found_{false};
};

bool PosixFileSystem::FlushFolder(const std::string& path) {
  MappedPath mapped;
  if (!MapFolder(path, &mapped)) return false;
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
