// Linux folders and the names in them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// All names in |folder|, "." and ".." included, in the order the file
// system gives them. False, with errno set, when the folder cannot be read.
bool ReadFolder(const std::string& folder, std::vector<std::string>* names);

// |path| with every link and "." or ".." resolved; empty, with errno set,
// when some part of it does not exist or cannot be looked at.
std::string RealPath(const std::string& path);

// The folder part of a Linux path ("." for a bare name, "/" at the root)
// and its last name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// What tells one state of a folder's entries from another: the folder's
// identity and the times of its last modification and change, which the
// kernel renews with each entry made, removed or renamed in it.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  long modified_seconds = 0;
  long modified_nanoseconds = 0;
  long changed_seconds = 0;
  long changed_nanoseconds = 0;
  bool operator==(const FolderStamp& other) const;
};

// The stamp of |folder| now; false when it cannot be looked at.
bool StampOf(const std::string& folder, FolderStamp* stamp);
// The stamp of a folder whose status the caller has.
FolderStamp StampFrom(const struct stat& status);

}  // namespace platform
