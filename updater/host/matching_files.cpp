#include "updater/host/matching_files.h"

#include "platform/file_system.h"

namespace updater {
namespace {

// Calls |act| with the name of each file (not folder) that matches
// |pattern|; true when |act| succeeded at least once.
template <typename Act>
bool ForEachMatchingFile(const std::string& pattern, Act act) {
  platform::FileSystem& files = platform::Files();
  platform::FindData found;
  const platform::Handle search = files.FindFirstFile(pattern, &found);
  if (search == platform::kInvalidHandle) return false;
  bool any = false;
  // FindFirstFile has already filled in the first match, so the body runs before FindNextFile is
  // asked. A failed act does not end the loop.
  do {
    if ((found.attributes & platform::kFileAttributeDirectory) == 0 &&
        act(files, found.name))
      any = true;
  } while (files.FindNextFile(search, &found));
  files.FindClose(search);
  return any;
}

}  // namespace

// Keeps the closing backslash, so a name can be appended directly: "res\*.txt*" gives "res\", and
// "*.tmp" gives an empty folder.
std::string PatternFolder(const std::string& pattern) {
  const size_t last = pattern.find_last_of('\\');
  if (last == std::string::npos || last == 0) return std::string();
  return pattern.substr(0, last + 1);
}

bool CopyMatchingFiles(std::string pattern, std::string target_folder,
                       std::vector<std::string>* failed) {
  if (pattern.empty() || target_folder.empty()) return false;
  const std::string folder = PatternFolder(pattern);
  if (target_folder.back() != '\\') target_folder += '\\';
  return ForEachMatchingFile(
      pattern, [&](platform::FileSystem& files, const std::string& name) {
        const std::string target = target_folder + name;
        const bool copied = files.CopyFile(folder + name, target, false);
        if (!copied && failed != nullptr) failed->push_back(target);
        return copied;
      });
}

bool DeleteMatchingFiles(std::string pattern) {
  if (pattern.empty()) return false;
  const std::string folder = PatternFolder(pattern);
  return ForEachMatchingFile(
      pattern, [&](platform::FileSystem& files, const std::string& name) {
        return files.DeleteFile(folder + name);
      });
}

}  // namespace updater
