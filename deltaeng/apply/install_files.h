// What the applier and the recovery of an interrupted run do to files of
// the install folder, through the platform seam: read a file's version,
// put a file in place durably, and keep and read the journal.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/journal.h"

namespace deltaeng {

// Whether the system's |error| tells that a file or its folder is missing.
bool MissingError(uint32_t error);

// The version of the file at |path|: missing, or its size and hash. False
// with *error set (a Win32 error number) when it cannot be told.
bool ReadVersion(const std::string& path, FileVersion* version, uint32_t* error);
// The version of the open |file|, read whole; false when it
// cannot be read, with the reason in the system's last error.
bool ReadVersionOf(SeamFileReader& file, FileVersion* version);

// Moves |from| to |to| (over an existing file when |replace|) and returns
// only once the move is on disk.
bool PlaceFile(const std::string& from, const std::string& to, bool replace);

// The same move without waiting for the disk: for a caller that flushes
// the folders of many moves at once afterwards (FlushFolders).
bool PlaceFileUnflushed(const std::string& from, const std::string& to, bool replace);

// Deletes |path|; true also when it or its folder is missing already.
bool RemoveFile(const std::string& path);

// RemoveFile on each of |paths|, side by side where the system can:
// (*errors)[i] is kErrorSuccess or why paths[i] could not be removed.
// True when every file is gone.
bool RemoveFiles(const std::vector<std::string>& paths, std::vector<uint32_t>* errors);

// Removes the folder of each of |deleted| (files that a run deleted) when
// they left it empty, then its parents likewise, up to the install folder
// |folder|, which stays. A folder that holds anything stays too.
void RemoveEmptiedFolders(const std::string& folder, const std::vector<std::string>& deleted);

// Flushes the entries of each folder of |folders| that exists, all in one
// flush; false when it failed.
bool FlushFolders(const std::set<std::string>& folders);

// The file |name| in the install folder |folder|.
std::string FolderEntryPath(const std::string& folder, const std::string& name);
std::string JournalPath(const std::string& folder);

// Writes the journal of a run into |folder| and flushes it and the folder.
// It must not exist yet. False with *error set when it cannot be written;
// nothing is then left of it.
bool WriteJournal(const std::string& folder, const Journal& journal, uint32_t* error);

enum class JournalState { kNone, kFound, kDamaged, kUnreadable };
JournalState ReadJournal(const std::string& folder, Journal* journal, uint32_t* error);

// Removes the journal and flushes the folder; true also when there is none.
bool RemoveJournal(const std::string& folder);

}  // namespace deltaeng
