// A file system that stops at its k-th call, as if the process had been
// killed there or the machine had lost power: that call and every one
// after it fail (handles are still closed, so that nothing leaks), and
// nothing more changes on disk.
//
// With a power loss, LoseUnflushed() then takes back what a disk may lose
// (the model of a fault-injection environment):
// - the data written to a file since its last FlushFileBuffers (a file
//   made since then goes back to empty, or to what it held at that flush);
// - the names made, moved or removed in a folder since that folder was
//   last flushed (FlushFolder, or a MoveFileEx with write-through of a
//   name into or out of it), which go back to what they named then.
// FlushFilesAndFolders counts as one call and flushes what it names.
// Folders themselves are taken as made and removed durably. The model
// follows files by identity, so that a second name (a hard link, a move)
// shares the fate of the file it names.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace fakes {

class CrashingFiles : public platform::FileSystemWrapper {
 public:
  // Calls are counted from 1; |crash_at| 0 never crashes.
  CrashingFiles(platform::FileSystem& target, int crash_at);

  bool crashed() const { return calls_ >= crash_at_ && crash_at_ > 0; }
  int calls() const { return calls_; }
  // After the crash, leaves on disk what a power loss would.
  void LoseUnflushed();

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
  bool FindNextFile(platform::Handle search, platform::FindData* found) override;
  bool FindClose(platform::Handle search) override;
  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateHardLink(const std::string& path, const std::string& existing) override;
  bool FlushFolder(const std::string& path) override;
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  uint32_t GetFileAttributes(const std::string& path) override;
  bool SetFileAttributes(const std::string& path, uint32_t attributes) override;
  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                          uint64_t* total, uint64_t* total_free) override;
  // A lock file is let go and removed when its holder ends, as the system
  // does for a process that was killed.
  platform::Handle CreateLockFile(const std::string& path) override;

 private:
  // False (and the failure set) once the crash has come.
  bool Go();
  // Starts following |path| when it is new to the model: a file that
  // exists is durable as it is.
  void Follow(const std::string& path);
  std::string Read(const std::string& path);
  void Write(const std::string& path, const std::string& data);
  void Rename(const std::string& from, const std::string& to);
  void SyncFolder(const std::string& folder);

  int crash_at_;
  int calls_ = 0;
  int next_file_ = 1;
  std::map<std::string, int> names_;          // path key -> file, now
  std::map<std::string, int> durable_names_;  // path key -> file, on disk
  std::map<std::string, std::string> spelling_;  // path key -> path
  std::set<std::string> followed_;            // path keys seen
  std::map<int, std::string> durable_data_;   // file -> contents on disk
  std::map<platform::Handle, int> handles_;   // open handle -> file
};

}  // namespace fakes
