// An in-memory file system behind the platform seam, for unit tests: files
// and folders under drive letters, names matched without regard to case,
// Win32's error numbers, and a log of every call that changes something.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace fakes {

class MemoryFileSystem : public platform::FileSystem {
 public:
  // |current_folder| is absolute, e.g. "C:\\Package"; it and its parents
  // exist from the start.
  explicit MemoryFileSystem(const std::string& current_folder = "C:\\Package");

  // Test set-up and inspection. Paths are like the seam's.
  void AddFolder(const std::string& path);  // with its parents
  void AddFile(const std::string& path, const std::string& data,
               uint32_t attributes = platform::kFileAttributeNormal);
  bool Exists(const std::string& path) const;
  bool IsFolder(const std::string& path) const;
  std::string Contents(const std::string& path) const;  // empty if missing
  uint32_t Attributes(const std::string& path) const;
  // Makes |path| behave like the program file of a running program: opening
  // it for writing, replacing or deleting it fails with a sharing violation.
  void HoldOpen(const std::string& path);
  void SetCurrentFolder(
      const std::string& folder);  // absolute, made if missing
  // The free bytes that GetDiskFreeSpaceEx tells for every folder (at the
  // start: 1 TiB of a 2 TiB disk). Writes do not count against it.
  void SetFreeSpace(uint64_t bytes) { free_space_ = bytes; }
  // "CopyFile from to", "DeleteFile path", ... for each changing call, with
  // the paths as the caller gave them.
  const std::vector<std::string>& Changes() const { return changes_; }
  // Every path of the tree, folders ending in a backslash, in order.
  std::vector<std::string> Listing() const;

  platform::Handle CreateFile(const std::string& path, uint32_t access,
                              uint32_t share, uint32_t disposition,
                              uint32_t flags_and_attributes) override;
  bool ReadFile(platform::Handle file, void* buffer, uint32_t size,
                uint32_t* read) override;
  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override;
  uint32_t SetFilePointer(platform::Handle file, int32_t distance,
                          int32_t* high, uint32_t method) override;
  bool SetEndOfFile(platform::Handle file) override;
  uint32_t GetFileSize(platform::Handle file, uint32_t* high) override;
  bool FlushFileBuffers(platform::Handle file) override;
  bool CloseHandle(platform::Handle file) override;
  platform::Handle FindFirstFile(const std::string& pattern,
                                 platform::FindData* found) override;
  bool FindNextFile(platform::Handle search,
                    platform::FindData* found) override;
  bool FindClose(platform::Handle search) override;
  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool LookUpMoveFileEx() override { return true; }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateHardLink(const std::string& path,
                      const std::string& existing) override;
  // Everything here is as durable as it will ever be.
  bool FlushFolder(const std::string& path) override;
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  uint32_t GetFileAttributes(const std::string& path) override;
  // There are no links here: a file or folder lies where it was made.
  bool GetFinalPathName(const std::string& path,
                        std::string* final_path) override;
  bool SetFileAttributes(const std::string& path, uint32_t attributes) override;
  uint32_t GetCurrentDirectory(uint32_t size, char* buffer) override;
  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                          uint64_t* total, uint64_t* total_free) override;
  platform::Handle CreateLockFile(const std::string& path) override;

 private:
  struct Node {
    std::string path;  // as first created, normalized
    bool folder = false;
    uint32_t attributes = platform::kFileAttributeNormal;
    // Shared by the names of one file (hard links).
    std::shared_ptr<std::string> data = std::make_shared<std::string>();
  };
  struct OpenFile {
    std::string key;
    uint32_t access = 0;
    uint64_t position = 0;
    bool lock = false;  // a lock file, removed when it is closed
  };
  struct Search {
    std::vector<platform::FindData> entries;
    size_t next = 0;
  };

  // The absolute path without "." and "..", separators as backslashes and
  // no final backslash (a drive root keeps it: "C:\\"); empty when it
  // cannot be made absolute.
  std::string Normalize(const std::string& path) const;
  void NormalizeInto(const std::string& path, std::string* normalized) const;
  // |normalized| in lower case: the key of its node.
  static std::string Key(std::string normalized);
  // The folder part of |normalized|, a view into it; empty for a root.
  static std::string_view Parent(const std::string& normalized);
  Node* Find(const std::string& path);
  const Node* Find(const std::string& path) const;
  // Fails with kErrorPathNotFound unless the parent folder of |normalized|
  // exists.
  bool ParentExists(const std::string& normalized) const;
  bool Fail(uint32_t error) const;
  void Log(std::string change) { changes_.push_back(std::move(change)); }

  // Orders keys as their lower case does, so that a path in any case finds
  // its node without a key made first.
  struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::map<std::string, Node, KeyLess> nodes_;  // by Key()
  mutable std::string found_path_;  // Find's normalized path, kept for reuse
  std::set<std::string> held_;         // keys held open by a program
  std::set<std::string> locked_;       // keys of the lock files held
  uint64_t free_space_ = uint64_t(1) << 40;
  std::map<platform::Handle, OpenFile> open_;
  std::map<platform::Handle, Search> searches_;
  platform::Handle next_handle_ = 100;
  std::string current_folder_;
  std::vector<std::string> changes_;
};

}  // namespace fakes
