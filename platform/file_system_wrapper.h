// A FileSystem that forwards every call to another one. A test derives from
// it and overrides the calls it wants to count or to fail; everything else
// reaches the target unchanged. ScopedFiles installs one for a scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class FileSystemWrapper : public FileSystem {
 public:
  // Only a reference is kept: the target is not owned and must outlive the wrapper.
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  // Lets an override or a test reach the wrapped file system directly, past whatever the derived
  // class counts or fails.
  FileSystem& target() const { return target_; }

  Handle CreateFile(const std::string& path, uint32_t access, uint32_t share,
                    uint32_t disposition,
                    uint32_t flags_and_attributes) override {
    return target_.CreateFile(path, access, share, disposition,
                              flags_and_attributes);
  }
  bool ReadFile(Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    return target_.ReadFile(file, buffer, size, read);
  }
  bool WriteFile(Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    return target_.WriteFile(file, buffer, size, written);
  }
  uint32_t SetFilePointer(Handle file, int32_t distance, int32_t* high,
                          uint32_t method) override {
    return target_.SetFilePointer(file, distance, high, method);
  }
  bool SetEndOfFile(Handle file) override { return target_.SetEndOfFile(file); }
  uint32_t GetFileSize(Handle file, uint32_t* high) override {
    return target_.GetFileSize(file, high);
  }
  bool FlushFileBuffers(Handle file) override {
    return target_.FlushFileBuffers(file);
  }
  bool CloseHandle(Handle file) override { return target_.CloseHandle(file); }
  Handle FindFirstFile(const std::string& pattern, FindData* found) override {
    return target_.FindFirstFile(pattern, found);
  }
  bool FindNextFile(Handle search, FindData* found) override {
    return target_.FindNextFile(search, found);
  }
  bool FindClose(Handle search) override { return target_.FindClose(search); }
  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override {
    return target_.CopyFile(from, to, fail_if_exists);
  }
  bool MoveFile(const std::string& from, const std::string& to) override {
    return target_.MoveFile(from, to);
  }
  bool LookUpMoveFileEx() override { return target_.LookUpMoveFileEx(); }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    return target_.MoveFileEx(from, to, flags);
  }
  bool DeleteFile(const std::string& path) override {
    return target_.DeleteFile(path);
  }
  bool CreateHardLink(const std::string& path,
                      const std::string& existing) override {
    return target_.CreateHardLink(path, existing);
  }
  bool FlushFolder(const std::string& path) override {
    return target_.FlushFolder(path);
  }
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override {
    return target_.FlushFilesAndFolders(files, folders);
  }
  bool CreateDirectory(const std::string& path) override {
    return target_.CreateDirectory(path);
  }
  bool RemoveDirectory(const std::string& path) override {
    return target_.RemoveDirectory(path);
  }
  bool GetFinalPathName(const std::string& path,
                        std::string* final_path) override {
    return target_.GetFinalPathName(path, final_path);
  }
  uint32_t GetFileAttributes(const std::string& path) override {
    return target_.GetFileAttributes(path);
  }
  bool SetFileAttributes(const std::string& path,
                         uint32_t attributes) override {
    return target_.SetFileAttributes(path, attributes);
  }
  uint32_t GetCurrentDirectory(uint32_t size, char* buffer) override {
    return target_.GetCurrentDirectory(size, buffer);
  }
  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                          uint64_t* total, uint64_t* total_free) override {
    return target_.GetDiskFreeSpaceEx(path, free_to_caller, total, total_free);
  }
  Handle CreateLockFile(const std::string& path) override {
    return target_.CreateLockFile(path);
  }

 private:
  FileSystem& target_;
};

// Installs |files| as the process-wide file system until the end of the
// scope, then puts back what was installed before.
class ScopedFiles {
 public:
  // SetFiles swaps and returns the earlier file system in one step, and that pointer is all the
  // destructor needs. The installed object is not owned and must live at least as long as this
  // scope.
  explicit ScopedFiles(FileSystem& files) : previous_(SetFiles(&files)) {}
  // Nested scopes must end in reverse order, as local variables do: with A and then B installed,
  // ending B brings back A, and ending A brings back what was there before.
  ~ScopedFiles() { SetFiles(previous_); }
  // A copy would put the earlier file system back a second time, perhaps over one installed since.
  ScopedFiles(const ScopedFiles&) = delete;
  ScopedFiles& operator=(const ScopedFiles&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace platform
