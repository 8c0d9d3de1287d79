/*
 * FullPath picks a base for the path from its first characters, splits the result into a root and
 * names, and joins them again with backslashes. IsSameOrBelow runs both of its paths through that
 * and compares the results. The disk is not consulted beyond asking for the current folder, so
 * paths that do not exist work too.
 */
#include "tools/patchbuild/full_path.h"

#include <vector>

#include "platform/file_system.h"

namespace patchbuild {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The first call, without a buffer, asks for the size needed. Empty on failure.
std::string CurrentFolder() {
  platform::FileSystem& files = platform::Files();
  const uint32_t size = files.GetCurrentDirectory(0, nullptr);
  std::vector<char> buffer(size + 1, '\0');
  if (size == 0 || files.GetCurrentDirectory(size + 1, buffer.data()) == 0) return "";
  return buffer.data();
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FullPath(const std::string& path) {
  std::string absolute;
  if (HasDrive(path) && path.size() > 2 && IsSeparator(path[2])) {
    absolute = path;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    absolute = path;  // a network path
  } else {
    const std::string current = CurrentFolder();
    const std::string drive = current.substr(0, HasDrive(current) ? 2 : 0);
    if (HasDrive(path)) {
      // With the current folder C:\work, "c:a.txt" becomes C:\work\a.txt, but "D:a.txt" becomes
      // D:\a.txt.
      absolute = Lower(path[0]) == Lower(drive.empty() ? '\0' : drive[0])
                     ? current + "\\" + path.substr(2)
                     : path.substr(0, 2) + "\\" + path.substr(2);
    } else if (!path.empty() && IsSeparator(path[0])) {
      absolute = drive + path;
    } else {
      absolute = current + "\\" + path;
    }
  }
  // The first component (a drive, or the start of a network path) stays;
  // the rest is resolved on its text.
  size_t start = 0;
  while (start < absolute.size() && IsSeparator(absolute[start])) ++start;
  size_t root_end = absolute.find_first_of("\\/", start);
  if (root_end == std::string::npos) root_end = absolute.size();
  const std::string root(absolute, 0, root_end);
  std::vector<std::string> names;
  for (size_t at = root_end; at < absolute.size();) {
    while (at < absolute.size() && IsSeparator(absolute[at])) ++at;
    size_t end = at;
    while (end < absolute.size() && !IsSeparator(absolute[end])) ++end;
    const std::string name = absolute.substr(at, end - at);
    // A ".." with nothing left to drop is ignored, so C:\a\..\..\b gives C:\b.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end;
  }
  std::string full;
  for (char c : root) full += c == '/' ? '\\' : c;
  for (const std::string& name : names) full += "\\" + name;
  return full;
}

bool IsSameOrBelow(const std::string& path, const std::string& folder) {
  const std::string a = FullPath(path), b = FullPath(folder);
  // What follows the folder's text must be a separator: C:\older begins with C:\old but is not
  // below it, while C:\old\x is.
  if (a.size() < b.size() || (a.size() > b.size() && a[b.size()] != '\\')) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace patchbuild
