#include "platform/posix/files/folder_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/last_error.h"
#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/wildcard.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/posix/text/ansi_names.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

// Splits a search pattern into its folder part (empty for the current
// folder) and its last component.
void SplitPattern(const std::string& pattern, std::string* folder,
                  std::string* name) {
  size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string::npos) {
    *folder = pattern.substr(0, separator + 1);
    *name = pattern.substr(separator + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    *folder = pattern.substr(0, 2);
    *name = pattern.substr(2);
  } else {
    *folder = ".";
    *name = pattern;
  }
}

bool ComesBefore(const FindData& a, const FindData& b) {
  auto rank = [](const std::string& name) {
    return name == "." ? 0 : name == ".." ? 1 : 2;
  };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [](char x, char y) {
        return static_cast<unsigned char>(UpperAnsi(x)) <
               static_cast<unsigned char>(UpperAnsi(y));
      });
}

}  // namespace

Handle FolderSearches::FindFirstFile(const std::string& pattern,
                                     FindData* found) {
  std::string folder_text;
  std::string name_pattern;
  SplitPattern(pattern, &folder_text, &name_pattern);
  MappedPath folder;
  if (!Map(folder_text, &folder)) return kInvalidHandle;
  std::vector<std::string> names;
  if (!ReadFolder(folder.linux_path, &names)) {
    Fail(errno == EACCES    ? kErrorAccessDenied
         : errno == ENOTDIR ? kErrorInvalidName
                            : kErrorPathNotFound);
    return kInvalidHandle;
  }
  Search search;
  for (const std::string& linux_name : names) {
    const std::string name = AnsiNameOf(linux_name);
    if (folder.is_root && (name == "." || name == "..")) continue;
    if (name_pattern.empty() || !MatchesWildcard(name_pattern, name)) continue;
    struct stat status;
    std::string linux_path = folder.linux_path + "/" + linux_name;
    if (!StatusOf(linux_path, &status)) continue;  // gone meanwhile
    FindData data;
    data.attributes = AttributesOf(status);
    data.size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    data.name = name;
    search.entries.push_back(std::move(data));
  }
  if (search.entries.empty()) {
    Fail(kErrorFileNotFound);
    return kInvalidHandle;
  }
  std::sort(search.entries.begin(), search.entries.end(), ComesBefore);
  *found = search.entries[0];
  search.next = 1;
  SetLastError(kErrorSuccess);
  return searches_.Add(std::move(search));
}

bool FolderSearches::FindNextFile(Handle search, FindData* found) {
  bool more = false;
  if (!searches_.With(search, [&](Search& open) {
        if (open.next < open.entries.size()) {
          *found = open.entries[open.next++];
          more = true;
        }
      })) {
    return Fail(kErrorInvalidHandle);
  }
  return more ? Succeed() : Fail(kErrorNoMoreFiles);
}

bool FolderSearches::FindClose(Handle search) {
  Search closed;
  if (!searches_.Remove(search, &closed)) return Fail(kErrorInvalidHandle);
  return Succeed();
}

}  // namespace platform
