// Copying and deleting the files that match a wildcard pattern, in one
// folder, without descending into subfolders.
#pragma once

#include <string>
#include <vector>

namespace updater {

// Copies every file (not folder) matching |pattern| into the existing folder
// |target_folder|, replacing files of the same name; a copy that fails does
// not stop the others, and its target is added to |failed| when given.
// True when at least one file was copied; false, without a search, when
// either argument is empty.
bool CopyMatchingFiles(std::string pattern, std::string target_folder,
                       std::vector<std::string>* failed = nullptr);

// Deletes every file (not folder) matching |pattern|; read-only files stay.
// True when at least one file was deleted.
bool DeleteMatchingFiles(std::string pattern);

// The folder part of |pattern|: up to and including its last backslash,
// where a backslash in the first position does not count; empty without
// one, so that the names found are relative to the current folder.
std::string PatternFolder(const std::string& pattern);

}  // namespace updater
