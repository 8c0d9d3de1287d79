// A file system that reads through to another one and records, instead of
// doing, every change: copies, deletions, new folders, attribute changes
// and folder renames. Later calls see the recorded changes, so a script
// runs on as if they had been made. Every change is said to the plan.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/file_system_wrapper.h"
#include "tools/updatecheck/plan.h"

namespace updatecheck {

class RecordingFiles : public platform::FileSystemWrapper {
 public:
  RecordingFiles(platform::FileSystem& target, Plan& plan)
      : FileSystemWrapper(target), plan_(plan) {}

  // |text| (a command line) with the names of renamed folders replaced by
  // the real folders they are, for programs run against the real files.
  std::string RealNames(std::string text) const;

  // Opens for reading what a path holds after the recorded changes. A
  // request to write is granted only to open an existing file (nothing is
  // written then; any write through the handle fails).
  platform::Handle CreateFile(const std::string& path, uint32_t access,
                              uint32_t share, uint32_t disposition,
                              uint32_t flags_and_attributes) override;
  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override;
  bool SetEndOfFile(platform::Handle file) override;

  // Searches list what the folder holds after the recorded changes.
  platform::Handle FindFirstFile(const std::string& pattern,
                                 platform::FindData* found) override;
  bool FindNextFile(platform::Handle search,
                    platform::FindData* found) override;
  bool FindClose(platform::Handle search) override;

  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  uint32_t GetFileAttributes(const std::string& path) override;
  bool SetFileAttributes(const std::string& path, uint32_t attributes) override;

 private:
  // What a path holds after the recorded changes, when they touched it.
  struct Entry {
    bool gone = false;
    std::string source;  // the file whose bytes it holds (a real path)
    uint32_t attributes = 0;
  };
  // A folder renamed: the name it has now, and the real folder it is.
  struct Alias {
    std::string name;
    std::string real;
  };
  struct Search {
    std::vector<platform::FindData> entries;
    size_t next = 0;
  };

  // The real path that |path| names after the recorded renames; false when
  // it names something that was renamed away.
  bool Resolve(const std::string& path, std::string* real) const;
  // Attributes after the recorded changes; kInvalidFileAttributes (and the
  // error 2 or 3 set) when the path names nothing.
  uint32_t AttributesOf(const std::string& path);
  bool ParentExists(const std::string& path);
  bool Fail(uint32_t error);
  void Unforeseen(const std::string& what);

  Plan& plan_;
  std::map<std::string, Entry> entries_;  // by Key() of the real path
  std::vector<Alias> aliases_;
  std::vector<std::string> hidden_;  // names renamed away
  std::map<platform::Handle, Search> searches_;
  platform::Handle next_search_ = 0x7F000000;
};

}  // namespace updatecheck
