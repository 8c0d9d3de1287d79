// A file system that forwards every call to another one; a test derives
// from it and overrides the one call it wants to fail or count.
#pragma once

#include "platform/file_system.h"

namespace fakes {

// Arguments go to the target unchanged and its answers come back as they are, so handles, counts
// and error codes are the target's own. Each method forwards by itself, and overriding one leaves
// the others as they were.
class ForwardingFileSystem : public platform::FileSystem {
 public:
  // The target is fixed for the life of the object. Several forwarding objects may stand on one
  // target and then share its files and handles.
  explicit ForwardingFileSystem(platform::FileSystem& target)
      : target_(target) {}

  platform::Handle CreateFile(const std::string& path, uint32_t access,
                              uint32_t share, uint32_t disposition,
                              uint32_t flags) override {
    return target_.CreateFile(path, access, share, disposition, flags);
  }
  // An override that returns without calling the target leaves |read| untouched unless it sets the
  // count itself.
  bool ReadFile(platform::Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    return target_.ReadFile(file, buffer, size, read);
  }
  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    return target_.WriteFile(file, buffer, size, written);
  }
  uint32_t SetFilePointer(platform::Handle file, int32_t distance,
                          uint32_t method) override {
    return target_.SetFilePointer(file, distance, method);
  }
  bool SetEndOfFile(platform::Handle file) override {
    return target_.SetEndOfFile(file);
  }
  uint32_t GetFileSize(platform::Handle file) override {
    return target_.GetFileSize(file);
  }
  bool FlushFileBuffers(platform::Handle file) override {
    return target_.FlushFileBuffers(file);
  }
  // An override that fails without forwarding leaves the handle open in the target.
  bool CloseHandle(platform::Handle file) override {
    return target_.CloseHandle(file);
  }
  platform::Handle FindFirstFile(const std::string& pattern,
                                 platform::FindData* found) override {
    return target_.FindFirstFile(pattern, found);
  }
  bool FindNextFile(platform::Handle search,
                    platform::FindData* found) override {
    return target_.FindNextFile(search, found);
  }
  bool FindClose(platform::Handle search) override {
    return target_.FindClose(search);
  }
  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override {
    return target_.CopyFile(from, to, fail_if_exists);
  }
  // Calls the target's MoveFile and not the MoveFileEx of this object, so a test that overrides
  // MoveFileEx alone does not see these moves.
  bool MoveFile(const std::string& from, const std::string& to) override {
    return target_.MoveFile(from, to);
  }
  // Forwarded apart from MoveFileEx, so a test can change this answer and leave the move itself
  // working.
  bool LookUpMoveFileEx() override { return target_.LookUpMoveFileEx(); }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    return target_.MoveFileEx(from, to, flags);
  }
  bool DeleteFile(const std::string& path) override {
    return target_.DeleteFile(path);
  }
  bool CreateDirectory(const std::string& path) override {
    return target_.CreateDirectory(path);
  }
  bool RemoveDirectory(const std::string& path) override {
    return target_.RemoveDirectory(path);
  }
  uint32_t GetFileAttributes(const std::string& path) override {
    return target_.GetFileAttributes(path);
  }
  bool SetFileAttributes(const std::string& path,
                         uint32_t attributes) override {
    return target_.SetFileAttributes(path, attributes);
  }
  // What the result means for a buffer that is too small is up to the target.
  uint32_t GetCurrentDirectory(uint32_t size, char* buffer) override {
    return target_.GetCurrentDirectory(size, buffer);
  }

 private:
  // Not owned, and it must outlive this object. Calls that the target makes on itself do not come
  // back through the overrides here.
  platform::FileSystem& target_;
};

}  // namespace fakes
