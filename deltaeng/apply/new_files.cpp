#include "deltaeng/apply/new_files.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "deltaeng/apply/build_progress.h"
#include "deltaeng/apply/install_files.h"
#include "deltaeng/apply/seam_files.h"
#include "deltaeng/decode/entry_data.h"
#include "deltaeng/format/entry_path.h"
#include "deltaeng/format/helper_names.h"
#include "deltaeng/format/journal.h"
#include "deltaeng/format/xxh64.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// Adds the keys of the names in |folder| to *taken; false when the
// folder cannot be read. A folder that does not exist yet holds none.
bool TakeNamesIn(const std::string& folder, std::set<std::string>* taken) {
  platform::FileSystem& files = platform::Files();
  platform::FindData found;
  const platform::Handle search = files.FindFirstFile(folder + "\\*", &found);
  if (search == platform::kInvalidHandle) {
    const uint32_t error = platform::GetLastError();
    return MissingError(error);
  }
  do {
    taken->insert(PathKey(folder + "\\" + found.name));
  } while (files.FindNextFile(search, &found));
  const bool complete = platform::GetLastError() == platform::kErrorNoMoreFiles;
  files.FindClose(search);
  return complete;
}

// A helper name for |target| that is not in *taken, nor on disk unless
// |names_taken| tells that the folder's names are in *taken already.
bool FreeHelper(const std::string& target, const char* suffix, bool names_taken,
                std::set<std::string>* taken, std::string* path) {
  for (int i = 0; i < 100; ++i) {
    *path = FolderOf(target) + "\\" + HelperName(target, suffix, i);
    if (taken->count(PathKey(*path)) == 0 &&
        (names_taken ||
         (platform::Files().GetFileAttributes(*path) == platform::kInvalidFileAttributes &&
          MissingError(platform::GetLastError())))) {
      taken->insert(PathKey(*path));
      return true;
    }
  }
  path->clear();
  return false;
}

// Makes the folders above |path| that are missing, remembering them in
// t.created_folders; they reach the disk with the new files. Each folder
// is looked at once in a run: *folders_present holds the keys of those
// found or made.
bool MakeParents(Transaction& t, const std::string& path,
                 std::set<std::string>* folders_present) {
  for (size_t at = t.folder.size() + 1; at < path.size(); ++at) {
    if (path[at] != '\\') continue;
    const std::string parent = path.substr(0, at);
    if (!folders_present->insert(PathKey(parent)).second ||
        platform::Files().GetFileAttributes(parent) != platform::kInvalidFileAttributes)
      continue;
    if (!platform::Files().CreateDirectory(parent)) {
      folders_present->erase(PathKey(parent));
      return false;
    }
    t.created_folders.push_back(parent);
  }
  return true;
}

EngineResult BuildOne(Transaction& t, Plan& p, std::set<std::string>* folders_present) {
  if (!MakeParents(t, p.target, folders_present))
    return t.FailFile("the folder of " + p.target + " cannot be made", platform::GetLastError());
  uint32_t error = 0;
  std::unique_ptr<SeamFileWriter> out = SeamFileWriter::Create(p.temp, &error);
  if (!out)
    return t.FailFile("the new version of " + p.target + " cannot be created", error);
  p.built = true;
  const PatchEntry& e = *p.entry;
  SliceReader data(*p.patch->file, e.data_offset, e.data_size);
  ProgressWriter progress(*out, e.new_size, t.dialogue);
  Status status;
  if (e.operation == Operation::kDelta) {
    std::unique_ptr<SeamFileReader> old_file = SeamFileReader::Open(p.target, &error);
    if (!old_file) {
      status = Status::ReadFailed(p.target + " cannot be read" + platform::ErrorSuffix(error));
    } else {
      status = DecodeEntryData(e, data, *old_file, progress);
    }
  } else {
    MemoryReader no_old_file(nullptr, 0);
    status = DecodeEntryData(e, data, no_old_file, progress);
  }
  // Flushed with all the others before any of them takes its place.
  const bool closed = out->CloseUnflushed();
  if (t.dialogue.aborted()) return kResultAborted;
  if (status.fault == Fault::kDamaged || status.fault == Fault::kUnsupported)
    return t.Fail(kResultPatchDamaged, status.message + " (for " + e.path + ").");
  if (status.fault == Fault::kReadFailed)
    return t.Fail(kResultFileFailed, status.message + " (for " + e.path + ").");
  if (!closed)
    return t.FailFile("the new version of " + p.target + " cannot be written", out->error());
  if (out->size() != e.new_size || out->hash() != e.new_hash)
    return t.Fail(kResultPatchDamaged, "the patch file is damaged: the new version of " +
                                           e.path + " does not come out as it should.");
  return kResultDone;
}

}  // namespace

// The names of each folder are read once, instead of a look for every
// name tried.
EngineResult NameHelpers(Transaction& t) {
  std::set<std::string> taken;
  std::map<std::string, bool> listed;  // by folder key: its names are in |taken|
  for (Plan& p : t.plans) {
    if (p.up_to_date) continue;
    const std::string folder = FolderOf(p.target);
    const std::string key = PathKey(folder);
    auto known = listed.find(key);
    if (known == listed.end()) known = listed.emplace(key, TakeNamesIn(folder, &taken)).first;
    const bool names_taken = known->second;
    const Operation op = p.entry->operation;
    if ((op != Operation::kDelete &&
         !FreeHelper(p.target, ".~new", names_taken, &taken, &p.temp)) ||
        (op != Operation::kAdd && !p.at_restart &&
         !FreeHelper(p.target, ".~old", names_taken, &taken, &p.backup)))
      return t.Fail(kResultFileFailed, "no free name is left next to " + p.target + ".");
  }
  return kResultDone;
}

Journal JournalOf(const Transaction& t) {
  Journal journal;
  for (const OpenedPatch& patch : t.patches) {
    const std::string head = EncodePatchHead(patch.table);
    journal.patches.push_back(Xxh64::Of(head.data(), head.size() - kTableHashSize));
  }
  for (const Plan& p : t.plans) {
    if (p.up_to_date) continue;
    const PatchEntry& e = *p.entry;
    JournalFile f;
    f.path = e.path;
    f.new_helper = p.temp.empty() ? "" : NameOf(p.temp);
    f.old_helper = p.backup.empty() ? "" : NameOf(p.backup);
    f.before = OldVersion(e);
    f.after = NewVersion(e);
    journal.files.push_back(f);
  }
  return journal;
}

EngineResult StartJournal(Transaction& t) {
  uint32_t error = 0;
  if (!WriteJournal(t.folder, JournalOf(t), &error))
    return t.FailFile("the journal " + JournalPath(t.folder) + " cannot be written", error);
  t.journal_written = true;
  return kResultDone;
}

EngineResult BuildNewFiles(Transaction& t) {
  std::set<std::string> folders_present;
  for (Plan& p : t.plans) {
    if (p.up_to_date || p.entry->operation == Operation::kDelete) continue;
    if (t.Progress("Building " + p.entry->path) != kResultDone) return kResultAborted;
    EngineResult result = BuildOne(t, p, &folders_present);
    if (result != kResultDone) return result;
  }
  return kResultDone;
}

}  // namespace deltaeng
