#include "deltaeng/apply/install_files.h"

#include <memory>
#include <new>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/entry_path.h"
#include "deltaeng/format/helper_names.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

constexpr uint64_t kMaxJournalSize = 64u << 20;

bool Move(const std::string& from, const std::string& to, bool replace,
          uint32_t flags) {
  platform::FileSystem& files = platform::Files();
  flags |= replace ? platform::kMoveFileReplaceExisting : 0;
  return files.LookUpMoveFileEx() && files.MoveFileEx(from, to, flags);
}

}  // namespace

bool MissingError(uint32_t error) {
  return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
}

bool ReadVersion(const std::string& path, FileVersion* version, uint32_t* error) {
  *version = FileVersion();
  std::unique_ptr<SeamFileReader> file = SeamFileReader::Open(path, error);
  if (!file) return MissingError(*error);
  if (ReadVersionOf(*file, version)) return true;
  *error = platform::GetLastError();
  return false;
}

bool ReadVersionOf(SeamFileReader& file, FileVersion* version) {
  if (!HashFile(file, &version->hash)) return false;
  version->present = true;
  version->size = file.Size();
  return true;
}

bool PlaceFile(const std::string& from, const std::string& to, bool replace) {
  return Move(from, to, replace, platform::kMoveFileWriteThrough);
}

bool PlaceFileUnflushed(const std::string& from, const std::string& to, bool replace) {
  return Move(from, to, replace, 0);
}

bool RemoveFile(const std::string& path) {
  return platform::Files().DeleteFile(path) || MissingError(platform::GetLastError());
}

bool RemoveFiles(const std::vector<std::string>& paths, std::vector<uint32_t>* errors) {
  if (platform::Files().DeleteFiles(paths, errors)) return true;
  bool all = true;
  for (uint32_t& error : *errors) {
    if (MissingError(error)) error = platform::kErrorSuccess;
    all = all && error == platform::kErrorSuccess;
  }
  return all;
}

void RemoveEmptiedFolders(const std::string& folder, const std::vector<std::string>& deleted) {
  const std::string below = PathKey(FolderEntryPath(folder, ""));
  for (const std::string& file : deleted) {
    for (std::string at = FolderOf(file);
         at.size() > below.size() && PathKey(at).compare(0, below.size(), below) == 0 &&
         platform::Files().RemoveDirectory(at);
         at = FolderOf(at)) {
    }
  }
}

bool FlushFolders(const std::set<std::string>& folders) {
  platform::FileSystem& files = platform::Files();
  std::vector<std::string> existing;
  for (const std::string& folder : folders) {
    // A folder that is gone has nothing to flush; its parent is in the set.
    if (files.GetFileAttributes(folder) != platform::kInvalidFileAttributes ||
        !MissingError(platform::GetLastError()))
      existing.push_back(folder);
  }
  return existing.empty() || files.FlushFilesAndFolders({}, existing);
}

std::string FolderEntryPath(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && folder.back() != '\\' ? "\\" : "") + name;
}

std::string JournalPath(const std::string& folder) {
  return FolderEntryPath(folder, kJournalName);
}

bool WriteJournal(const std::string& folder, const Journal& journal, uint32_t* error) {
  const std::string path = JournalPath(folder);
  const std::string text = EncodeJournal(journal);
  std::unique_ptr<SeamFileWriter> out = SeamFileWriter::Create(path, error);
  if (!out) return false;
  bool written = false;
  try {
    out->Write(text.data(), text.size());
    written = out->CloseUnflushed();
  } catch (const std::bad_alloc&) {  // no buffer for it: no journal either
    out.reset();
    platform::Files().DeleteFile(path);
    throw;
  }
  *error = out->error();
  if (written && platform::Files().FlushFilesAndFolders({path}, {folder})) return true;
  if (written) *error = platform::GetLastError();
  platform::Files().DeleteFile(path);
  return false;
}

JournalState ReadJournal(const std::string& folder, Journal* journal, uint32_t* error) {
  std::unique_ptr<SeamFileReader> file = SeamFileReader::Open(JournalPath(folder), error);
  if (!file) return MissingError(*error) ? JournalState::kNone : JournalState::kUnreadable;
  // Empty: the run was stopped right after making it.
  if (file->Size() == 0 || file->Size() > kMaxJournalSize) return JournalState::kDamaged;
  std::string text(static_cast<size_t>(file->Size()), '\0');
  if (!file->ReadAt(0, text.data(), text.size())) {
    *error = platform::GetLastError();
    return JournalState::kUnreadable;
  }
  return DecodeJournal(text, journal).ok() ? JournalState::kFound : JournalState::kDamaged;
}

bool RemoveJournal(const std::string& folder) {
  return RemoveFile(JournalPath(folder)) && platform::Files().FlushFolder(folder);
}

}  // namespace deltaeng
