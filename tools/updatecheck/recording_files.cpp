/*
 * Answers file calls from the target file system overlaid with recorded changes, so a run sees its
 * own effects while the target stays as it was. Resolve first turns a path from its present name
 * into its real path, using the renames in aliases_ and hidden_. The Key of that real path then
 * finds its entry in entries_, and a path without one is asked of the target. Copies, deletions,
 * new folders and renames check their conditions, then record, then tell the plan. Renames change
 * names alone, so entries_ stays valid when a folder moves.
 */
#include "tools/updatecheck/recording_files.h"

#include "platform/last_error.h"
#include "platform/win32_values.h"

namespace updatecheck {
namespace {

using platform::kInvalidFileAttributes;

// A path as a key: letters in lower case, one kind of separator, no
// separator at the end; names are matched without regard to case.
std::string Key(const std::string& path) {
  // "C:/Game/" becomes "c:\game", and "C:\" becomes "c:". Keys serve for comparing and for
  // entries_; paths handed to the target keep their spelling.
  std::string key = path;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

// Whether |key| is |folder| or lies below it.
bool Within(const std::string& key, const std::string& folder) {
  // Both arguments must be keys already. The separator test keeps "c:\game2" from counting as part
  // of "c:\game", which a bare prefix test would accept.
  return key.compare(0, folder.size(), folder) == 0 &&
         (key.size() == folder.size() || key[folder.size()] == '\\');
}

// |path| without separators at its end.
std::string Stripped(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  return path;
}

// Gives "C:\Game" for "C:\Game\a.txt", and an empty string for a name without a folder.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
}

}  // namespace

bool RecordingFiles::Resolve(const std::string& path, std::string* real) const {
  const std::string name = Stripped(path);
  const std::string key = Key(name);
  // The longest matching alias wins: with both C:\Temp and C:\Temp\Old as aliases,
  // C:\Temp\Old\a.txt is taken through the second.
  const Alias* best = nullptr;
  for (const Alias& alias : aliases_) {
    if (Within(key, Key(alias.name)) &&
        (best == nullptr || alias.name.size() > best->name.size()))
      best = &alias;
  }
  // The rest of the path is carried over unchanged: with C:\Temp standing for C:\Game,
  // C:\Temp\a.txt gives C:\Game\a.txt. One step is enough, as MoveFile stores a real path that is
  // already resolved.
  if (best != nullptr) {
    *real = best->real + name.substr(best->name.size());
    return true;
  }
  for (const std::string& hidden : hidden_) {
    if (Within(key, Key(hidden))) return false;
  }
  *real = name;
  return true;
}

std::string RecordingFiles::RealNames(std::string text) const {
  for (const Alias& alias : aliases_) {
    // A folder renamed away and back has an alias to itself, which changes nothing in the text.
    if (alias.name == alias.real) continue;
    // The search goes on behind the inserted name. Otherwise a real folder that contains the
    // alias's name, such as C:\Temp\Old for C:\Temp, would be replaced without end.
    for (size_t at = text.find(alias.name); at != std::string::npos;
         at = text.find(alias.name, at + alias.real.size())) {
      text.replace(at, alias.name.size(), alias.real);
    }
  }
  return text;
}

// Returns false so that a caller can set the error and leave in one statement. Lookups inside the
// argument run first, so an error they set is overwritten by the chosen one.
bool RecordingFiles::Fail(uint32_t error) {
  platform::SetLastError(error);
  return false;
}

void RecordingFiles::Unforeseen(const std::string& what) {
  plan_.Say("  not foreseen: " + what);
}

// A bare name and a drive such as "C:" count as present without a lookup. Any other parent must be
// a folder after the recorded changes, so one made earlier in the run passes and a file in its
// place does not.
bool RecordingFiles::ParentExists(const std::string& path) {
  const std::string parent = ParentOf(path);
  if (parent.empty() || (parent.size() == 2 && parent[1] == ':')) return true;
  const uint32_t attributes = AttributesOf(parent);
  return attributes != kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

uint32_t RecordingFiles::AttributesOf(const std::string& path) {
  std::string real;
  if (!Resolve(path, &real)) {
    Fail(platform::kErrorFileNotFound);
    return kInvalidFileAttributes;
  }
  // The lookup uses the real path, so a record is found under whatever name the folder has now. An
  // entry marked gone hides a file that the target still holds.
  const auto entry = entries_.find(Key(real));
  if (entry == entries_.end()) return target().GetFileAttributes(real);
  if (entry->second.gone) {
    Fail(platform::kErrorFileNotFound);
    return kInvalidFileAttributes;
  }
  return entry->second.attributes;
}

uint32_t RecordingFiles::GetFileAttributes(const std::string& path) {
  return AttributesOf(path);
}

bool RecordingFiles::SetFileAttributes(const std::string& path,
                                       uint32_t attributes) {
  const uint32_t now = AttributesOf(path);
  if (now == kInvalidFileAttributes) return false;
  std::string real;
  Resolve(path, &real);
  // A path that exists has a live entry or none. A new entry gets the file's own path as source,
  // which tells CreateFile that the bytes are not those of a copy.
  Entry& entry = entries_[Key(real)];
  if (entry.source.empty()) entry.source = real;
  const uint32_t folder = now & platform::kFileAttributeDirectory;
  // The normal attribute is valid only alone, so it is dropped beside others, and the folder bit
  // is carried over: normal (0x80) set on a folder (0x10) leaves 0x10, while on a file it stays
  // 0x80.
  entry.attributes =
      attributes == platform::kFileAttributeNormal && folder == 0
          ? platform::kFileAttributeNormal
          : (attributes & ~platform::kFileAttributeNormal) | folder;
  return true;
}

platform::Handle RecordingFiles::CreateFile(const std::string& path,
                                            uint32_t access, uint32_t share,
                                            uint32_t disposition,
                                            uint32_t flags_and_attributes) {
  const bool writes = (access & platform::kGenericWrite) != 0;
  // A write request that could make or empty a file is refused before the path is looked up, so it
  // fails whether or not the file exists.
  if (writes && disposition != platform::kOpenExisting) {
    Unforeseen("a file written: " + path);
    Fail(platform::kErrorAccessDenied);
    return platform::kInvalidHandle;
  }
  const uint32_t attributes = AttributesOf(path);
  if (attributes == kInvalidFileAttributes) return platform::kInvalidHandle;
  if (writes && (attributes & platform::kFileAttributeReadonly) != 0) {
    Fail(platform::kErrorAccessDenied);
    return platform::kInvalidHandle;
  }
  std::string real;
  Resolve(path, &real);
  // An entry whose source is the path itself comes from an attribute change or a new folder, so it
  // is opened like an untouched path.
  const auto entry = entries_.find(Key(real));
  if (entry != entries_.end() && entry->second.source != real) {
    // A file that a recorded copy made: its bytes are its source's.
    return target().CreateFile(entry->second.source, platform::kGenericRead,
                               share, platform::kOpenExisting,
                               flags_and_attributes);
  }
  // Opened as asked, so that a file that a running program holds is
  // refused as it would be; nothing is ever written through the handle.
  return target().CreateFile(real, access, share, platform::kOpenExisting,
                             flags_and_attributes);
}

// The count is cleared so that a caller who looks at it after the failure finds no bytes written.
bool RecordingFiles::WriteFile(platform::Handle, const void*, uint32_t,
                               uint32_t* written) {
  *written = 0;
  Unforeseen("bytes written to a file");
  return Fail(platform::kErrorAccessDenied);
}

bool RecordingFiles::SetEndOfFile(platform::Handle) {
  Unforeseen("a file cut");
  return Fail(platform::kErrorAccessDenied);
}

// Runs the target's whole search at once, drops files recorded as gone, puts recorded attributes
// in place and keeps the result as a list. The target's search is closed before returning, so
// FindNextFile works from that list and does not notice changes recorded in between.
platform::Handle RecordingFiles::FindFirstFile(const std::string& pattern,
                                               platform::FindData* found) {
  const std::string folder = ParentOf(pattern);
  std::string real_folder;
  if (!folder.empty() && !Resolve(folder, &real_folder)) {
    Fail(platform::kErrorPathNotFound);
    return platform::kInvalidHandle;
  }
  // With C:\Temp standing for C:\Game, "C:\Temp\*.txt" is searched as "C:\Game\*.txt".
  const std::string real_pattern =
      folder.empty() ? pattern : real_folder + pattern.substr(folder.size());
  Search search;
  platform::FindData entry;
  const platform::Handle real = target().FindFirstFile(real_pattern, &entry);
  if (real == platform::kInvalidHandle) return platform::kInvalidHandle;
  do {
    const std::string path =
        folder.empty() ? entry.name : real_folder + "\\" + entry.name;
    const auto recorded = entries_.find(Key(path));
    if (recorded != entries_.end()) {
      // In a do-while loop, continue goes to the condition, so the target's search still moves on
      // to the next file.
      if (recorded->second.gone) continue;
      entry.attributes = recorded->second.attributes;
    }
    search.entries.push_back(entry);
  } while (target().FindNextFile(real, &entry));
  target().FindClose(real);
  // When the matches are all recorded as gone, the caller gets the same error as for a deleted
  // file.
  if (search.entries.empty()) {
    Fail(platform::kErrorFileNotFound);
    return platform::kInvalidHandle;
  }
  *found = search.entries[0];
  search.next = 1;
  // Search handles are numbers counted up here and known to searches_ alone; the target must not
  // be given one.
  const platform::Handle handle = next_search_++;
  searches_[handle] = std::move(search);
  return handle;
}

bool RecordingFiles::FindNextFile(platform::Handle handle,
                                  platform::FindData* found) {
  const auto search = searches_.find(handle);
  if (search == searches_.end()) return Fail(platform::kErrorInvalidHandle);
  if (search->second.next >= search->second.entries.size())
    return Fail(platform::kErrorNoMoreFiles);
  *found = search->second.entries[search->second.next++];
  return true;
}

bool RecordingFiles::FindClose(platform::Handle handle) {
  if (searches_.erase(handle) == 0) return Fail(platform::kErrorInvalidHandle);
  return true;
}

bool RecordingFiles::CopyFile(const std::string& from, const std::string& to,
                              bool fail_if_exists) {
  // The order of the checks decides which error is reported: first the source, then the
  // destination's folder, then the destination itself. Nothing is recorded until they have passed.
  const uint32_t source = AttributesOf(from);
  if (source == kInvalidFileAttributes) {
    return Fail(ParentExists(from) ? platform::kErrorFileNotFound
                                   : platform::kErrorPathNotFound);
  }
  if ((source & platform::kFileAttributeDirectory) != 0)
    return Fail(platform::kErrorAccessDenied);
  if (!ParentExists(to)) return Fail(platform::kErrorPathNotFound);
  const uint32_t target_now = AttributesOf(to);
  const bool existed = target_now != kInvalidFileAttributes;
  if (existed && fail_if_exists) return Fail(platform::kErrorFileExists);
  if (existed && (target_now & (platform::kFileAttributeReadonly |
                                platform::kFileAttributeDirectory)) != 0)
    return Fail(platform::kErrorAccessDenied);
  std::string real_from;
  Resolve(from, &real_from);
  const auto copied = entries_.find(Key(real_from));
  Entry entry;
  // A copy of a copy takes over the first one's source: after new.txt to a.txt and a.txt to n.txt,
  // n.txt reads from new.txt. Its bytes stay readable even if new.txt is deleted later, as that is
  // merely recorded.
  entry.source = copied == entries_.end() ? real_from : copied->second.source;
  entry.attributes = source;
  std::string real_to;
  Resolve(to, &real_to);
  // Replaces an earlier entry for the path, so a file deleted before is there again.
  entries_[Key(real_to)] = entry;
  plan_.Say(std::string(existed ? "  replace " : "  add ") + to + "  (from " +
            from + ")");
  return true;
}

bool RecordingFiles::MoveFile(const std::string& from, const std::string& to) {
  const uint32_t source = AttributesOf(from);
  if (source == kInvalidFileAttributes) {
    return Fail(ParentExists(from) ? platform::kErrorFileNotFound
                                   : platform::kErrorPathNotFound);
  }
  if (AttributesOf(to) != kInvalidFileAttributes)
    return Fail(platform::kErrorAlreadyExists);
  if (!ParentExists(to)) return Fail(platform::kErrorPathNotFound);
  // Resolved before the lists change, since afterwards the old name no longer leads to the real
  // folder.
  std::string real_from;
  Resolve(from, &real_from);
  // Names below |from| now lie below |to|; |from| itself is gone, and
  // |to| is there again if it had been renamed away before.
  const std::string old_name = Stripped(from);
  const std::string new_name = Stripped(to);
  for (Alias& alias : aliases_) {
    if (Within(Key(alias.name), Key(old_name)))
      alias.name = new_name + alias.name.substr(old_name.size());
  }
  // After C:\Game has gone to C:\Temp and back, C:\Game has left this list and C:\Temp is on it.
  std::vector<std::string> hidden;
  for (const std::string& name : hidden_) {
    if (!Within(Key(name), Key(new_name))) hidden.push_back(name);
  }
  hidden.push_back(old_name);
  hidden_ = hidden;
  // If |from| was itself an alias, the first loop has already given it the new name. Finding it
  // here keeps a second alias with the same name from being added.
  bool known = false;
  for (Alias& alias : aliases_) {
    if (Key(alias.name) == Key(new_name)) {
      alias.real = real_from;
      known = true;
    }
  }
  if (!known) aliases_.push_back(Alias{new_name, real_from});
  plan_.Say("  rename " + from + "  to " + to);
  return true;
}

bool RecordingFiles::MoveFileEx(const std::string& from, const std::string& to,
                                uint32_t) {
  return MoveFile(from, to);
}

bool RecordingFiles::DeleteFile(const std::string& path) {
  const uint32_t attributes = AttributesOf(path);
  if (attributes == kInvalidFileAttributes) {
    return Fail(ParentExists(path) ? platform::kErrorFileNotFound
                                   : platform::kErrorPathNotFound);
  }
  if ((attributes & (platform::kFileAttributeReadonly |
                     platform::kFileAttributeDirectory)) != 0)
    return Fail(platform::kErrorAccessDenied);
  std::string real;
  Resolve(path, &real);
  // The entry stays as a mark instead of being erased, because a path without one is asked of the
  // target, where the file still exists.
  entries_[Key(real)] = Entry{true, "", 0};
  plan_.Say("  remove " + path);
  return true;
}

bool RecordingFiles::CreateDirectory(const std::string& path) {
  if (AttributesOf(path) != kInvalidFileAttributes)
    return Fail(platform::kErrorAlreadyExists);
  if (!ParentExists(path)) return Fail(platform::kErrorPathNotFound);
  std::string real;
  Resolve(path, &real);
  // With this entry ParentExists accepts the folder, so later copies into it succeed.
  entries_[Key(real)] = Entry{false, real, platform::kFileAttributeDirectory};
  plan_.Say("  make folder " + path);
  return true;
}

// Nothing is recorded, so the folder stays present for the calls that follow.
bool RecordingFiles::RemoveDirectory(const std::string& path) {
  Unforeseen("a folder removed: " + path);
  return Fail(platform::kErrorAccessDenied);
}

}  // namespace updatecheck
