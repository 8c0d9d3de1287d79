#include "testing/crashing_files.h"

#include <algorithm>
#include <vector>

#include "platform/last_error.h"

namespace fakes {
namespace {

// Evens out ASCII case and slashes, so "C:/A" and "c:\a" are one key. It does not resolve relative
// paths, so a file has to be named in one form throughout.
std::string Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Expects a result of Key, since it looks for backslashes alone: "c:\a\b" gives "c:\a", and a bare
// name gives an empty key.
std::string FolderKey(const std::string& key) {
  const size_t at = key.rfind('\\');
  return at == std::string::npos ? std::string() : key.substr(0, at);
}

}  // namespace

CrashingFiles::CrashingFiles(platform::FileSystem& target, int crash_at)
    : FileSystemWrapper(target), crash_at_(crash_at) {}

// With crash_at_ 3, calls 1 and 2 pass, and the third raises the count to 3 and fails. Later calls
// fail before the count, so calls() stays at 3.
bool CrashingFiles::Go() {
  if (crashed()) {
    platform::SetLastError(platform::kErrorGenFailure);
    return false;
  }
  ++calls_;
  if (!crashed()) return true;
  platform::SetLastError(platform::kErrorGenFailure);
  return false;
}

// A file that cannot be opened gives an empty string, just as an empty file does, so callers find
// out elsewhere whether it exists.
std::string CrashingFiles::Read(const std::string& path) {
  platform::FileSystem& files = target();
  const platform::Handle h = files.CreateFile(path, platform::kGenericRead,
                                              platform::kFileShareRead,
                                              platform::kOpenExisting,
                                              platform::kFileAttributeNormal);
  std::string data;
  if (h == platform::kInvalidHandle) return data;
  char buffer[65536];
  uint32_t got = 0;
  while (files.ReadFile(h, buffer, sizeof buffer, &got) && got > 0) data.append(buffer, got);
  files.CloseHandle(h);
  return data;
}

void CrashingFiles::Write(const std::string& path, const std::string& data) {
  platform::FileSystem& files = target();
  // A read-only file would refuse to be opened for writing, so its attributes are reset first.
  files.SetFileAttributes(path, platform::kFileAttributeNormal);
  const platform::Handle h = files.CreateFile(path, platform::kGenericWrite, 0,
                                              platform::kCreateAlways,
                                              platform::kFileAttributeNormal);
  if (h == platform::kInvalidHandle) return;
  uint32_t written = 0;
  files.WriteFile(h, data.data(), static_cast<uint32_t>(data.size()), &written);
  files.CloseHandle(h);
}

void CrashingFiles::Follow(const std::string& path) {
  const std::string key = Key(path);
  // Follow has to run before the call that changes the path, because it takes the present contents
  // as the durable ones. A path seen before is left alone, so later changes do not pass for
  // durable.
  if (!followed_.insert(key).second) return;
  spelling_[key] = path;
  const uint32_t attributes = target().GetFileAttributes(path);
  // A missing path is followed without a number. With no durable name, a file made there later is
  // deleted by LoseUnflushed.
  if (attributes == platform::kInvalidFileAttributes ||
      (attributes & platform::kFileAttributeDirectory))
    return;
  const int file = next_file_++;
  names_[key] = durable_names_[key] = file;
  durable_data_[file] = Read(path);
}

// Moves the number, not the contents, so flushed data stays with the file under its new name. The
// durable names keep the old state until SyncFolder runs.
void CrashingFiles::Rename(const std::string& from, const std::string& to) {
  const std::string from_key = Key(from), to_key = Key(to);
  spelling_[to_key] = to;
  const auto found = names_.find(from_key);
  if (found == names_.end()) return;
  const int file = found->second;
  names_.erase(found);
  names_[to_key] = file;
}

void CrashingFiles::SyncFolder(const std::string& folder) {
  const std::string folder_key = Key(folder);
  // Walks the followed keys rather than names_, because a name that was moved or deleted has to
  // leave the durable map too. Names in folders further down do not match.
  for (const std::string& key : followed_) {
    if (FolderKey(key) != folder_key) continue;
    const auto now = names_.find(key);
    if (now == names_.end())
      durable_names_.erase(key);
    else
      durable_names_[key] = now->second;
  }
}

// A file rewritten without a flush gets its old contents back. One made in a folder that was not
// flushed disappears, even if its data was flushed.
void CrashingFiles::LoseUnflushed() {
  // Read every durable version first: a file may be about to be rewritten
  // under another of its names.
  std::map<std::string, std::string> contents;
  for (const auto& [key, file] : durable_names_) contents[key] = durable_data_[file];
  for (const std::string& key : followed_) {
    const std::string& path = spelling_[key];
    const auto durable = contents.find(key);
    if (durable == contents.end()) {
      target().SetFileAttributes(path, platform::kFileAttributeNormal);
      target().DeleteFile(path);
    } else {
      Write(path, durable->second);
    }
  }
}

platform::Handle CrashingFiles::CreateFile(const std::string& path, uint32_t access,
                                           uint32_t share, uint32_t disposition,
                                           uint32_t flags_and_attributes) {
  if (!Go()) return platform::kInvalidHandle;
  // The open may create or truncate the file, so its contents are recorded before that.
  Follow(path);
  const platform::Handle h =
      FileSystemWrapper::CreateFile(path, access, share, disposition, flags_and_attributes);
  if (h == platform::kInvalidHandle) return h;
  const std::string key = Key(path);
  // A file without a number was just made: it starts with empty durable contents and no durable
  // name. Truncating a known file keeps its number, and with it the old durable contents.
  if (names_.count(key) == 0 &&
      (target().GetFileAttributes(path) & platform::kFileAttributeDirectory) == 0) {
    const int file = next_file_++;
    names_[key] = file;
    durable_data_[file] = "";
  }
  const auto found = names_.find(key);
  // The handle maps to the number instead of the path, so a flush still finds the file after a
  // rename.
  if (found != names_.end()) handles_[h] = found->second;
  return h;
}

bool CrashingFiles::ReadFile(platform::Handle file, void* buffer, uint32_t size,
                             uint32_t* read) {
  if (read != nullptr) *read = 0;
  return Go() && FileSystemWrapper::ReadFile(file, buffer, size, read);
}

bool CrashingFiles::WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                              uint32_t* written) {
  if (written != nullptr) *written = 0;
  return Go() && FileSystemWrapper::WriteFile(file, buffer, size, written);
}

uint32_t CrashingFiles::SetFilePointer(platform::Handle file, int32_t distance,
                                       int32_t* high, uint32_t method) {
  return Go() ? FileSystemWrapper::SetFilePointer(file, distance, high, method)
              : platform::kInvalidSetFilePointer;
}

bool CrashingFiles::SetEndOfFile(platform::Handle file) {
  return Go() && FileSystemWrapper::SetEndOfFile(file);
}

uint32_t CrashingFiles::GetFileSize(platform::Handle file, uint32_t* high) {
  return Go() ? FileSystemWrapper::GetFileSize(file, high)
              : platform::kInvalidFileSize;
}

bool CrashingFiles::FlushFileBuffers(platform::Handle file) {
  if (!Go() || !FileSystemWrapper::FlushFileBuffers(file)) return false;
  const auto found = handles_.find(file);
  if (found == handles_.end()) return true;
  // Any current name will do for reading the contents back, as hard links share their data. A file
  // with no name left keeps its earlier durable contents.
  for (const auto& [key, named] : names_) {
    if (named == found->second) {
      durable_data_[named] = Read(spelling_[key]);
      break;
    }
  }
  return true;
}

bool CrashingFiles::CloseHandle(platform::Handle file) {
  handles_.erase(file);
  // The target closes the handle before Go() is asked, so the call can report failure after the
  // crash without leaving it open.
  const bool closed = FileSystemWrapper::CloseHandle(file);
  return Go() && closed;
}

platform::Handle CrashingFiles::FindFirstFile(const std::string& pattern,
                                              platform::FindData* found) {
  return Go() ? FileSystemWrapper::FindFirstFile(pattern, found) : platform::kInvalidHandle;
}

bool CrashingFiles::FindNextFile(platform::Handle search, platform::FindData* found) {
  return Go() && FileSystemWrapper::FindNextFile(search, found);
}

bool CrashingFiles::FindClose(platform::Handle search) {
  const bool closed = FileSystemWrapper::FindClose(search);
  return Go() && closed;
}

bool CrashingFiles::CopyFile(const std::string& from, const std::string& to,
                             bool fail_if_exists) {
  if (!Go()) return false;
  Follow(from);
  Follow(to);
  if (!FileSystemWrapper::CopyFile(from, to, fail_if_exists)) return false;
  // A copy is a new file even over an existing target. If the folder is flushed but the copy is
  // not, a power loss leaves it empty; if neither is, the old target comes back.
  const int file = next_file_++;
  names_[Key(to)] = file;
  durable_data_[file] = "";
  return true;
}

bool CrashingFiles::MoveFile(const std::string& from, const std::string& to) {
  return MoveFileEx(from, to, 0);
}

bool CrashingFiles::MoveFileEx(const std::string& from, const std::string& to,
                               uint32_t flags) {
  if (!Go()) return false;
  Follow(from);
  Follow(to);
  const bool moved = flags == 0 ? FileSystemWrapper::MoveFile(from, to)
                                : FileSystemWrapper::MoveFileEx(from, to, flags);
  if (!moved) return false;
  Rename(from, to);
  // Both folders are synced, one to forget the name and one to learn it. Without write-through a
  // power loss puts the file back under its old name.
  if (flags & platform::kMoveFileWriteThrough) {
    SyncFolder(FolderKey(Key(from)));
    SyncFolder(FolderKey(Key(to)));
  }
  return true;
}

bool CrashingFiles::DeleteFile(const std::string& path) {
  if (!Go()) return false;
  Follow(path);
  if (!FileSystemWrapper::DeleteFile(path)) return false;
  // The durable name stays, so a power loss brings the file back unless its folder was flushed.
  names_.erase(Key(path));
  return true;
}

bool CrashingFiles::CreateHardLink(const std::string& path, const std::string& existing) {
  if (!Go()) return false;
  Follow(path);
  Follow(existing);
  if (!FileSystemWrapper::CreateHardLink(path, existing)) return false;
  const auto found = names_.find(Key(existing));
  // Both names share one number, so a flush through either covers both.
  if (found != names_.end()) names_[Key(path)] = found->second;
  return true;
}

bool CrashingFiles::FlushFolder(const std::string& path) {
  if (!Go() || !FileSystemWrapper::FlushFolder(path)) return false;
  SyncFolder(path);
  return true;
}

bool CrashingFiles::FlushFilesAndFolders(const std::vector<std::string>& files,
                                         const std::vector<std::string>& folders) {
  if (!Go() || !FileSystemWrapper::FlushFilesAndFolders(files, folders)) return false;
  for (const std::string& path : files) {
    // A file the model has not met is skipped; LoseUnflushed leaves it alone as well.
    const auto found = names_.find(Key(path));
    if (found != names_.end()) durable_data_[found->second] = Read(path);
  }
  for (const std::string& path : folders) SyncFolder(path);
  return true;
}

bool CrashingFiles::CreateDirectory(const std::string& path) {
  return Go() && FileSystemWrapper::CreateDirectory(path);
}

bool CrashingFiles::RemoveDirectory(const std::string& path) {
  return Go() && FileSystemWrapper::RemoveDirectory(path);
}

uint32_t CrashingFiles::GetFileAttributes(const std::string& path) {
  return Go() ? FileSystemWrapper::GetFileAttributes(path) : platform::kInvalidFileAttributes;
}

bool CrashingFiles::SetFileAttributes(const std::string& path, uint32_t attributes) {
  return Go() && FileSystemWrapper::SetFileAttributes(path, attributes);
}

bool CrashingFiles::GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                                       uint64_t* total, uint64_t* total_free) {
  return Go() &&
         FileSystemWrapper::GetDiskFreeSpaceEx(path, free_to_caller, total, total_free);
}

platform::Handle CrashingFiles::CreateLockFile(const std::string& path) {
  return Go() ? FileSystemWrapper::CreateLockFile(path) : platform::kInvalidHandle;
}

}  // namespace fakes
