#include "deltaeng/format/entry_path.h"

#include <cstring>

namespace deltaeng {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string UnsafePathReason(const std::string& path) {
  if (path.empty()) return "the path is empty";
  if (IsSeparator(path[0])) return "the path is absolute";
  for (unsigned char c : path) {
    if (c == ':') return "the path names a drive or a stream";
    if (c < 32 || std::strchr("<>\"|?*", c) != nullptr)
      return "the path holds a character that file names cannot have";
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string name = path.substr(start, end - start);
    if (name.empty()) return "the path has an empty name";
    if (name == "." || name == "..") return "the path leads outside the install folder";
    if (name.back() == '.' || name.back() == ' ')
      return "a name of the path ends with a dot or a space";
    start = end + 1;
  }
  return "";
}

std::string PathKey(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string InstallPath(const std::string& folder, const std::string& path) {
  std::string out = folder;
  if (!out.empty() && !IsSeparator(out.back())) out += '\\';
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace deltaeng
