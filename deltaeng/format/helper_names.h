// Names of the helper files that a run keeps next to a file it changes:
// the new version while it waits ("NAME.~new") and the old version while
// the run lasts ("NAME.~old"), numbered when the name is taken. A helper
// name is never longer than a name or path may be: when NAME plus the
// suffix would pass 255 characters, or the path 259 (the Windows limit of
// the ANSI calls), NAME is cut short to make room.
#pragma once

#include <string>

namespace deltaeng {

constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxPathLength = 259;

// |target| is the file's full path; |suffix| ".~new" or ".~old"; |attempt|
// 0 for the plain name, n for the name ending in the number n. Returns the
// helper's name, without its folder.
std::string HelperName(const std::string& target, const std::string& suffix,
                       int attempt);

// The folder part of |path| (up to its last backslash, without it).
std::string FolderOf(const std::string& path);
// The last name of |path|.
std::string NameOf(const std::string& path);

}  // namespace deltaeng
