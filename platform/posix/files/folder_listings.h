// Folder listings kept for the run, for finding a name without regard to
// letter case. Without them each lookup of a name that does not exist as
// written reads its whole folder again, and copying a folder of many files
// into a new one reads the growing target folder once per file.
//
// A listing stands while the folder's stamp (folder_entries.h) is the one it
// was read with, or the one this process left after a change that it made
// through ChangeEntry, which keeps the listing up to date. A change made by
// any other process or call renews the stamp, and the folder is read again.
#pragma once

#include <functional>
#include <string>

#include "platform/posix/files/folder_entries.h"

namespace platform {

// The entry of |folder| whose ANSI name is |name| without regard to case,
// when there is exactly one; empty otherwise. |stamp|, when given, is the
// folder's stamp taken just before by the caller.
std::string UniqueEntryIgnoringCase(const std::string& folder,
                                    const std::string& name,
                                    const FolderStamp* stamp = nullptr);

enum class EntryChange { kMade, kRemoved };

// Runs |change|, which makes (or replaces) or removes the entry at the
// Linux path |path| and returns true when it did so, and keeps the listing
// of the entry's folder up to date: a listing that was current just before
// is changed as the folder was; any other is dropped. Returns what |change|
// returned. |stamp|, when given, is the folder's stamp taken just before
// by the caller.
bool ChangeEntry(const std::string& path, EntryChange kind,
                 const std::function<bool()>& change,
                 const FolderStamp* stamp = nullptr);

// Drops the listing of |folder| after a change of its entries that
// ChangeEntry did not describe.
void ForgetListing(const std::string& folder);

}  // namespace platform
