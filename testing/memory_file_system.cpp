#include "testing/memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/file_position.h"
#include "platform/last_error.h"
#include "platform/posix/files/wildcard.h"

namespace fakes {
namespace {

using platform::kErrorAccessDenied;
using platform::kErrorAlreadyExists;
using platform::kErrorFileExists;
using platform::kErrorFileNotFound;
using platform::kErrorInvalidHandle;
using platform::kErrorPathNotFound;
using platform::kErrorSharingViolation;

// Folds A to Z whatever the locale is; other bytes compare as they are.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Without a backslash, npos + 1 wraps to 0 and the whole string comes back.
std::string LastComponent(const std::string& normalized) {
  return normalized.substr(normalized.find_last_of('\\') + 1);
}

}  // namespace

MemoryFileSystem::MemoryFileSystem(const std::string& current_folder) {
  SetCurrentFolder(current_folder);
}

// A relative folder is resolved against the one current until now. The constructor has none yet,
// so its path needs a drive. The folder is created here because files made by relative paths need
// an existing parent.
void MemoryFileSystem::SetCurrentFolder(const std::string& folder) {
  current_folder_ = Normalize(folder);
  AddFolder(current_folder_);
}

// Gives the order of the folded keys without building them, comparing bytes as unsigned and
// putting a prefix before longer names. Find relies on this to look up a path in any case, and the
// search for a folder's entries relies on keys with a common start standing together.
bool MemoryFileSystem::KeyLess::operator()(std::string_view a,
                                           std::string_view b) const {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(Lower(a[i]));
    const auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string MemoryFileSystem::Normalize(const std::string& path) const {
  std::string normalized;
  NormalizeInto(path, &normalized);
  return normalized;
}

// With the current folder "C:\Package", "..\a/.\b" becomes "C:\a\b", "\x" becomes "C:\x" and "d:y"
// becomes "D:\y". An empty path, or a relative one without a current folder, gives an empty
// string, which Find treats as no node. |out| is cleared first, so it must not be the same string
// as |path|.
void MemoryFileSystem::NormalizeInto(const std::string& path,
                                     std::string* out) const {
  std::string& normalized = *out;
  normalized.clear();
  if (path.empty()) return;
  // The root first, then the components after it, built in place in one
  // string: "." is dropped and ".." takes back the component before it.
  normalized.reserve(current_folder_.size() + path.size() + 2);
  size_t start = 0;  // where the components of |path| start
  if (path.size() >= 2 && path[1] == ':') {
    normalized += static_cast<char>(
        std::toupper(static_cast<unsigned char>(path[0])));
    normalized += ":\\";
    start = 2;
  } else if (IsSeparator(path[0])) {
    normalized.assign(current_folder_, 0, 2);
    normalized += '\\';
  } else {
    if (current_folder_.empty()) return;
    normalized = current_folder_;
  }
  // A separator at the end yields one more, empty part, which is dropped: "C:\a\" and "C:\a" come
  // out the same.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part(path.data() + start, end - start);
    if (part == "..") {
      // Three characters are a bare root such as "C:\", and ".." stops there. A last backslash at
      // index 2 belongs to the root and has to stay.
      if (normalized.size() > 3) {
        const size_t last = normalized.find_last_of('\\');
        normalized.resize(last == 2 ? 3 : last);
      }
    } else if (!part.empty() && part != ".") {
      if (normalized.size() > 3) normalized += '\\';
      normalized += part;
    }
    start = end + 1;
  }
}

// Expects a normalized path. The map itself ignores case, but the prefix tests on its keys compare
// plain characters, so keys have to be stored folded.
std::string MemoryFileSystem::Key(std::string normalized) {
  std::transform(normalized.begin(), normalized.end(), normalized.begin(),
                 Lower);
  return normalized;
}

// The result is a view into |normalized|, so that string must outlive it. "C:\a\b" gives "C:\a",
// "C:\a" gives "C:\" with its backslash, and a root or an empty path gives an empty view, which
// ends the recursion in AddFolder.
std::string_view MemoryFileSystem::Parent(const std::string& normalized) {
  const size_t last = normalized.find_last_of('\\');
  if (last == std::string::npos || normalized.size() <= 3) return {};
  return std::string_view(normalized).substr(0, last == 2 ? 3 : last);
}

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) {
  // The node belongs to this object, which is not const here, so casting const away is allowed.
  return const_cast<Node*>(std::as_const(*this).Find(path));
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(
    const std::string& path) const {
  // found_path_ is a buffer kept between lookups, which saves an allocation for each. Since even
  // const calls write to it, one object cannot serve several threads at once.
  NormalizeInto(path, &found_path_);
  if (found_path_.empty()) return nullptr;
  auto found = nodes_.find(std::string_view(found_path_));
  return found == nodes_.end() ? nullptr : &found->second;
}

bool MemoryFileSystem::ParentExists(const std::string& normalized) const {
  const std::string_view parent = Parent(normalized);
  if (parent.empty()) return false;
  auto found = nodes_.find(parent);
  return found != nodes_.end() && found->second.folder;
}

// The result is false whatever the code, so a caller can set the error and fail in one expression.
bool MemoryFileSystem::Fail(uint32_t error) const {
  platform::SetLastError(error);
  return false;
}

// Makes missing parents first, up to the root. A node that is there already has a path and is left
// as it is, attributes included.
void MemoryFileSystem::AddFolder(const std::string& path) {
  const std::string normalized = Normalize(path);
  const std::string parent(Parent(normalized));
  if (!parent.empty()) AddFolder(parent);
  Node& node = nodes_[Key(normalized)];
  if (node.path.empty()) {
    node.path = normalized;
    node.folder = true;
    node.attributes = platform::kFileAttributeDirectory;
  }
}

// Sets a file up directly, with its parents and without the checks or the log line of CreateFile.
// An existing file is replaced by a node with a data string of its own, so earlier hard links keep
// the old data.
void MemoryFileSystem::AddFile(const std::string& path, const std::string& data,
                               uint32_t attributes) {
  const std::string normalized = Normalize(path);
  AddFolder(std::string(Parent(normalized)));
  nodes_[Key(normalized)] =
      Node{normalized, false, attributes, std::make_shared<std::string>(data)};
}

bool MemoryFileSystem::Exists(const std::string& path) const {
  return Find(path) != nullptr;
}

bool MemoryFileSystem::IsFolder(const std::string& path) const {
  const Node* node = Find(path);
  return node != nullptr && node->folder;
}

// A missing file gives an empty string, as an empty file does; Exists tells the two apart.
std::string MemoryFileSystem::Contents(const std::string& path) const {
  const Node* node = Find(path);
  return node == nullptr ? std::string() : *node->data;
}

// Unlike GetFileAttributes, this leaves the last error alone when the path is missing.
uint32_t MemoryFileSystem::Attributes(const std::string& path) const {
  const Node* node = Find(path);
  return node == nullptr ? platform::kInvalidFileAttributes : node->attributes;
}

// Makes the file behave as if it were open elsewhere: opening it to write, copying over it, moving
// or deleting it fails with a sharing violation, while opening it to read still works. The path
// need not exist yet.
void MemoryFileSystem::HoldOpen(const std::string& path) {
  held_.insert(Key(Normalize(path)));
}

// Paths come in key order. Folders end in a backslash, which the root has already, so they can be
// told from files.
std::vector<std::string> MemoryFileSystem::Listing() const {
  std::vector<std::string> listing;
  for (const auto& entry : nodes_) {
    const std::string& path = entry.second.path;
    const bool mark = entry.second.folder && path.back() != '\\';
    listing.push_back(path + (mark ? "\\" : ""));
  }
  return listing;
}

// The share mode is ignored; conflicts come from HoldOpen instead. A file that is both read-only
// and held reports access denied, as that test comes first.
platform::Handle MemoryFileSystem::CreateFile(const std::string& path,
                                              uint32_t access, uint32_t,
                                              uint32_t disposition,
                                              uint32_t flags_and_attributes) {
  const std::string normalized = Normalize(path);
  const std::string key = Key(normalized);
  const bool writing = (access & platform::kGenericWrite) != 0;
  Node* node = Find(path);
  if (node != nullptr && node->folder) {
    Fail(kErrorAccessDenied);
    return platform::kInvalidHandle;
  }
  if (node == nullptr) {
    if (disposition == platform::kOpenExisting ||
        disposition == platform::kTruncateExisting) {
      // As on Windows, a missing file and a missing folder on the way to it give different codes.
      Fail(ParentExists(normalized) ? kErrorFileNotFound : kErrorPathNotFound);
      return platform::kInvalidHandle;
    }
    if (!ParentExists(normalized)) {
      Fail(kErrorPathNotFound);
      return platform::kInvalidHandle;
    }
    // The caller's flags become the attributes, without the folder bit. A read-only flag given
    // here does not stop writes through the new handle, because that attribute is tested when an
    // existing file is opened.
    node = &nodes_[key];
    *node = Node{normalized, false,
                 flags_and_attributes & ~platform::kFileAttributeDirectory};
    Log("CreateFile " + path);
  } else {
    if (disposition == platform::kCreateNew) {
      Fail(kErrorFileExists);
      return platform::kInvalidHandle;
    }
    if (writing && (node->attributes & platform::kFileAttributeReadonly)) {
      Fail(kErrorAccessDenied);
      return platform::kInvalidHandle;
    }
    if (writing && held_.count(key) != 0) {
      Fail(kErrorSharingViolation);
      return platform::kInvalidHandle;
    }
    if (disposition == platform::kCreateAlways ||
        disposition == platform::kTruncateExisting) {
      // Empties the string in place, so hard links see the truncation too. Opening without
      // truncating is not logged, as nothing changes.
      node->data->clear();
      Log("CreateFile " + path);
    }
  }
  // Files and searches draw on one counter, so a handle of one kind is not mistaken for the other.
  const platform::Handle handle = next_handle_++;
  open_[handle] = OpenFile{key, access, 0};
  return handle;
}

bool MemoryFileSystem::ReadFile(platform::Handle file, void* buffer,
                                uint32_t size, uint32_t* read) {
  auto open = open_.find(file);
  if (open == open_.end()) return Fail(kErrorInvalidHandle);
  if ((open->second.access & platform::kGenericRead) == 0)
    return Fail(kErrorAccessDenied);
  const std::string& data = *nodes_[open->second.key].data;
  const uint64_t position = open->second.position;
  const uint32_t count =
      position < data.size()
          ? static_cast<uint32_t>(std::min<uint64_t>(size, data.size() - position))
          : 0;
  if (count > 0) std::memcpy(buffer, data.data() + position, count);
  open->second.position += count;
  *read = count;
  return true;
}

bool MemoryFileSystem::WriteFile(platform::Handle file, const void* buffer,
                                 uint32_t size, uint32_t* written) {
  auto open = open_.find(file);
  if (open == open_.end()) return Fail(kErrorInvalidHandle);
  if ((open->second.access & platform::kGenericWrite) == 0)
    return Fail(kErrorAccessDenied);
  Node& node = nodes_[open->second.key];
  const size_t position = static_cast<size_t>(open->second.position);
  std::string& data = *node.data;
  if (data.size() < position + size) data.resize(position + size);
  if (size > 0) std::memcpy(&data[position], buffer, size);
  open->second.position += size;
  *written = size;
  Log("WriteFile " + node.path);
  return true;
}

uint32_t MemoryFileSystem::SetFilePointer(platform::Handle file,
                                          int32_t distance, int32_t* high,
                                          uint32_t method) {
  auto open = open_.find(file);
  if (open == open_.end()) {
    Fail(kErrorInvalidHandle);
    return platform::kInvalidSetFilePointer;
  }
  uint64_t base = 0;
  if (method == platform::kFileCurrent) base = open->second.position;
  if (method == platform::kFileEnd) base = nodes_[open->second.key].data->size();
  if (!platform::MoveFilePosition(base, distance, high, &open->second.position))
    return platform::kInvalidSetFilePointer;
  return platform::TellFilePosition(open->second.position, high);
}

bool MemoryFileSystem::SetEndOfFile(platform::Handle file) {
  auto open = open_.find(file);
  if (open == open_.end()) return Fail(kErrorInvalidHandle);
  nodes_[open->second.key].data->resize(
      static_cast<size_t>(open->second.position));
  return true;
}

uint32_t MemoryFileSystem::GetFileSize(platform::Handle file, uint32_t* high) {
  auto open = open_.find(file);
  if (open == open_.end()) {
    Fail(kErrorInvalidHandle);
    return platform::kInvalidFileSize;
  }
  return platform::TellFileSize(nodes_[open->second.key].data->size(), high);
}

bool MemoryFileSystem::FlushFileBuffers(platform::Handle file) {
  // Writes reach the data at once, so a flush has just the handle to check.
  return open_.count(file) != 0 || Fail(kErrorInvalidHandle);
}

bool MemoryFileSystem::CloseHandle(platform::Handle file) {
  const auto open = open_.find(file);
  if (open == open_.end()) return Fail(kErrorInvalidHandle);
  if (open->second.lock) {
    locked_.erase(open->second.key);
    nodes_.erase(open->second.key);
  }
  open_.erase(open);
  return true;
}

platform::Handle MemoryFileSystem::FindFirstFile(const std::string& pattern,
                                                 platform::FindData* found) {
  const std::string normalized = Normalize(pattern);
  const std::string folder(Parent(normalized));
  const Node* folder_node = folder.empty() ? nullptr : Find(folder);
  if (folder_node == nullptr || !folder_node->folder) {
    Fail(kErrorPathNotFound);
    return platform::kInvalidHandle;
  }
  const std::string name_pattern = LastComponent(normalized);
  Search search;
  for (const char* dots : {".", ".."}) {
    if (folder.size() > 3 && platform::MatchesWildcard(name_pattern, dots))
      search.entries.push_back({platform::kFileAttributeDirectory, 0, dots});
  }
  // The folder's entries are the keys that start with its own key and a
  // backslash (the root's key has it already) and have no other after it.
  std::string prefix = Key(folder);
  if (prefix.back() != '\\') prefix += '\\';
  for (auto entry = nodes_.lower_bound(prefix);
       entry != nodes_.end() && entry->first.compare(0, prefix.size(), prefix) == 0;
       ++entry) {
    const Node& node = entry->second;
    if (entry->first.size() == prefix.size() ||
        entry->first.find('\\', prefix.size()) != std::string::npos) {
      continue;
    }
    const std::string name = LastComponent(node.path);
    if (platform::MatchesWildcard(name_pattern, name))
      search.entries.push_back({node.attributes, node.data->size(), name});
  }
  if (search.entries.empty()) {
    Fail(kErrorFileNotFound);
    return platform::kInvalidHandle;
  }
  *found = search.entries[0];
  search.next = 1;
  const platform::Handle handle = next_handle_++;
  searches_[handle] = std::move(search);
  return handle;
}

bool MemoryFileSystem::FindNextFile(platform::Handle handle,
                                    platform::FindData* found) {
  auto search = searches_.find(handle);
  if (search == searches_.end()) return Fail(kErrorInvalidHandle);
  // At the end each further call fails the same way, and the search stays until FindClose.
  if (search->second.next >= search->second.entries.size())
    return Fail(platform::kErrorNoMoreFiles);
  *found = search->second.entries[search->second.next++];
  return true;
}

bool MemoryFileSystem::FindClose(platform::Handle handle) {
  return searches_.erase(handle) != 0 || Fail(kErrorInvalidHandle);
}

bool MemoryFileSystem::CopyFile(const std::string& from, const std::string& to,
                                bool fail_if_exists) {
  const Node* source = Find(from);
  if (source == nullptr)
    return Fail(ParentExists(Normalize(from)) ? kErrorFileNotFound
                                              : kErrorPathNotFound);
  if (source->folder) return Fail(kErrorAccessDenied);
  const std::string target_path = Normalize(to);
  if (!ParentExists(target_path)) return Fail(kErrorPathNotFound);
  const std::string target_key = Key(target_path);
  const auto existing = nodes_.find(target_key);
  const Node* target = existing == nodes_.end() ? nullptr : &existing->second;
  if (target != nullptr) {
    if (fail_if_exists) return Fail(kErrorFileExists);
    if (target->folder ||
        (target->attributes & platform::kFileAttributeReadonly) != 0)
      return Fail(kErrorAccessDenied);
    if (held_.count(target_key) != 0) return Fail(kErrorSharingViolation);
  }
  // An existing target keeps the spelling of its name, while a new one takes that of |to|.
  // Attributes come from the source, and the data is duplicated, so later writes to one do not
  // show in the other. The copy is complete before the map changes, so copying a file onto itself
  // keeps its contents.
  Node copy{target != nullptr ? target->path : target_path, false,
            source->attributes, std::make_shared<std::string>(*source->data)};
  nodes_[target_key] = std::move(copy);
  Log("CopyFile " + from + " " + to);
  return true;
}

bool MemoryFileSystem::MoveFile(const std::string& from,
                                const std::string& to) {
  return MoveFileEx(from, to, 0);
}

bool MemoryFileSystem::MoveFileEx(const std::string& from,
                                  const std::string& to, uint32_t flags) {
  const Node* source = Find(from);
  const std::string source_path = Normalize(from);
  if (source == nullptr)
    return Fail(ParentExists(source_path) ? kErrorFileNotFound
                                          : kErrorPathNotFound);
  const std::string target_path = Normalize(to);
  if (const Node* target = Find(to)) {
    // Without the replace flag an existing target fails the move, even when it is the source
    // itself. With the flag, a move onto itself succeeds and changes nothing.
    if ((flags & platform::kMoveFileReplaceExisting) == 0)
      return Fail(kErrorAlreadyExists);
    if (target == source) return true;
    if (source->folder || target->folder ||
        (target->attributes & platform::kFileAttributeReadonly))
      return Fail(kErrorAccessDenied);
    const std::string target_key = Key(target_path);
    if (held_.count(target_key) != 0) return Fail(kErrorSharingViolation);
    nodes_.erase(target_key);
  }
  if (!ParentExists(target_path)) return Fail(kErrorPathNotFound);
  if (held_.count(Key(source_path)) != 0) return Fail(kErrorSharingViolation);
  const std::string source_key = Key(source_path);
  // Moved nodes wait in a second map, so the walk over nodes_ does not meet them under their new
  // keys.
  std::map<std::string, Node> moved;
  for (auto entry = nodes_.begin(); entry != nodes_.end();) {
    const std::string& key = entry->first;
    // The source moves with everything below it. The added backslash keeps "c:\ab" from counting
    // as inside "c:\a".
    const bool inside =
        key == source_key ||
        key.compare(0, source_key.size() + 1, source_key + "\\") == 0;
    if (!inside) {
      ++entry;
      continue;
    }
    Node node = entry->second;
    // Replaces the front of the path and keeps the rest: moving "C:\a" to "C:\b" turns
    // "C:\a\x.iff" into "C:\b\x.iff". For the source itself the rest is empty, so it takes the
    // spelling of |to|.
    node.path = target_path + node.path.substr(source_path.size());
    moved[Key(node.path)] = node;
    // |key| refers into the entry erased here and must not be used after this.
    entry = nodes_.erase(entry);
  }
  nodes_.insert(moved.begin(), moved.end());
  Log("MoveFile " + from + " " + to);
  return true;
}

bool MemoryFileSystem::DeleteFile(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr)
    return Fail(ParentExists(Normalize(path)) ? kErrorFileNotFound
                                              : kErrorPathNotFound);
  if (node->folder || (node->attributes & platform::kFileAttributeReadonly))
    return Fail(kErrorAccessDenied);
  const std::string key = Key(node->path);
  if (held_.count(key) != 0) return Fail(kErrorSharingViolation);
  // Just this name goes; a hard link still holds the data.
  nodes_.erase(key);
  Log("DeleteFile " + path);
  return true;
}

bool MemoryFileSystem::CreateHardLink(const std::string& path,
                                      const std::string& existing) {
  const Node* source = Find(existing);
  if (source == nullptr)
    return Fail(ParentExists(Normalize(existing)) ? kErrorFileNotFound
                                                  : kErrorPathNotFound);
  if (source->folder) return Fail(kErrorAccessDenied);
  const std::string normalized = Normalize(path);
  if (Find(path) != nullptr) return Fail(kErrorAlreadyExists);
  if (!ParentExists(normalized)) return Fail(kErrorPathNotFound);
  // Sharing the pointer makes writes and truncation through one name show under the other.
  // Attributes are copied, and later changes to them stay with one name.
  nodes_[Key(normalized)] = Node{normalized, false, source->attributes, source->data};
  Log("CreateHardLink " + path + " " + existing);
  return true;
}

bool MemoryFileSystem::FlushFolder(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Fail(kErrorPathNotFound);
  return node->folder || Fail(platform::kErrorDirectory);
}

// Checks the files before the folders and stops at the first failure; there is nothing to write
// out.
bool MemoryFileSystem::FlushFilesAndFolders(const std::vector<std::string>& files,
                                            const std::vector<std::string>& folders) {
  for (const std::string& path : files) {
    const Node* node = Find(path);
    if (node == nullptr) return Fail(kErrorFileNotFound);
    if (node->folder) return Fail(platform::kErrorAccessDenied);
  }
  for (const std::string& path : folders) {
    if (!FlushFolder(path)) return false;
  }
  return true;
}

// Makes one level and, unlike AddFolder, fails when the parent is missing or when a file or folder
// has the name.
bool MemoryFileSystem::CreateDirectory(const std::string& path) {
  const std::string normalized = Normalize(path);
  if (Find(path) != nullptr) return Fail(kErrorAlreadyExists);
  if (!ParentExists(normalized)) return Fail(kErrorPathNotFound);
  nodes_[Key(normalized)] =
      Node{normalized, true, platform::kFileAttributeDirectory};
  Log("CreateDirectory " + path);
  return true;
}

bool MemoryFileSystem::RemoveDirectory(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Fail(kErrorFileNotFound);
  if (!node->folder) return Fail(platform::kErrorDirNotEmpty);
  const std::string key = Key(node->path);
  // An entry at any depth below the folder is enough to refuse.
  for (const auto& entry : nodes_) {
    if (entry.first.compare(0, key.size() + 1, key + "\\") == 0)
      return Fail(platform::kErrorDirNotEmpty);
  }
  nodes_.erase(key);
  Log("RemoveDirectory " + path);
  return true;
}

uint32_t MemoryFileSystem::GetFileAttributes(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) {
    Fail(ParentExists(Normalize(path)) ? kErrorFileNotFound
                                       : kErrorPathNotFound);
    return platform::kInvalidFileAttributes;
  }
  return node->attributes;
}

// Gives the spelling stored in the node, whatever case, slashes or dots |path| uses.
bool MemoryFileSystem::GetFinalPathName(const std::string& path,
                                        std::string* final_path) {
  const Node* node = Find(path);
  if (node == nullptr)
    return Fail(ParentExists(Normalize(path)) ? kErrorFileNotFound
                                              : kErrorPathNotFound);
  *final_path = node->path;
  return true;
}

bool MemoryFileSystem::SetFileAttributes(const std::string& path,
                                         uint32_t attributes) {
  Node* node = Find(path);
  if (node == nullptr)
    return Fail(ParentExists(Normalize(path)) ? kErrorFileNotFound
                                              : kErrorPathNotFound);
  // The folder bit can be neither set nor cleared from outside. An empty mask becomes
  // kFileAttributeNormal on a file and leaves just the folder bit on a folder.
  const uint32_t kept = node->attributes & platform::kFileAttributeDirectory;
  const uint32_t given = attributes & ~platform::kFileAttributeDirectory;
  node->attributes =
      kept | (given == 0 && kept == 0 ? platform::kFileAttributeNormal : given);
  Log("SetFileAttributes " + path + " " + std::to_string(attributes));
  return true;
}

bool MemoryFileSystem::GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                                          uint64_t* total, uint64_t* total_free) {
  const Node* node = Find(path);
  if (node == nullptr) return Fail(ParentExists(Normalize(path)) ? kErrorFileNotFound
                                                                 : kErrorPathNotFound);
  if (!node->folder) return Fail(platform::kErrorDirectory);
  if (free_to_caller != nullptr) *free_to_caller = free_space_;
  if (total != nullptr) *total = 2 * (uint64_t(1) << 40);
  if (total_free != nullptr) *total_free = free_space_;
  return true;
}

platform::Handle MemoryFileSystem::CreateLockFile(const std::string& path) {
  const std::string normalized = Normalize(path);
  const std::string key = Key(normalized);
  if (locked_.count(key) != 0) {
    Fail(kErrorSharingViolation);
    return platform::kInvalidHandle;
  }
  const platform::Handle file =
      CreateFile(path, platform::kGenericRead | platform::kGenericWrite, 0,
                 platform::kOpenAlways, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) return file;
  open_[file].lock = true;
  locked_.insert(key);
  return file;
}

// As on Windows, success returns the length without the NUL, and a buffer that is too small gets
// the needed size with it. "C:\Package" has 10 characters: a size of 10 returns 11 and leaves the
// buffer untouched, and a size of 11 returns 10.
uint32_t MemoryFileSystem::GetCurrentDirectory(uint32_t size, char* buffer) {
  const uint32_t length = static_cast<uint32_t>(current_folder_.size());
  if (size < length + 1) return length + 1;
  std::memcpy(buffer, current_folder_.c_str(), length + 1);
  return length;
}

}  // namespace fakes
