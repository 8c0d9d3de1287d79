// The stand-in's folder searches: FindFirstFile takes a snapshot of the
// matching entries, which FindNextFile hands out one by one. Each search
// is a number of this process's own table (handle_table.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/files/handle_table.h"

namespace platform {

class FolderSearches {
 public:
  // The FileSystem calls of the same names.
  Handle FindFirstFile(const std::string& pattern, FindData* found);
  bool FindNextFile(Handle search, FindData* found);
  bool FindClose(Handle search);

 private:
  struct Search {
    std::vector<FindData> entries;
    size_t next = 0;
  };

  HandleTable<Search> searches_;
};

}  // namespace platform
