#include "deltaeng/apply/commit.h"

#include <set>
#include <string>
#include <vector>

#include "deltaeng/apply/install_files.h"
#include "deltaeng/apply/replace_at_restart.h"
#include "deltaeng/format/helper_names.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// A second name for the old version: a link where the file system has
// them, else a copy (flushed by FlushBuilt).
bool KeepOldVersion(Plan& p) {
  platform::FileSystem& files = platform::Files();
  if (files.CreateHardLink(p.backup, p.target)) return true;
  const uint32_t error = platform::GetLastError();
  if (error != platform::kErrorInvalidFunction && error != platform::kErrorNotSameDevice &&
      error != platform::kErrorAccessDenied)
    return false;
  p.backup_copied = files.CopyFile(p.target, p.backup, true);
  return p.backup_copied;
}

// The new versions, the copies of old ones, and the entries of their
// folders and of the folders made, on disk in one flush.
bool FlushBuilt(const Transaction& t) {
  std::vector<std::string> files;
  std::set<std::string> folders;
  for (const Plan& p : t.plans) {
    if (p.built) files.push_back(p.temp);
    if (p.backup_copied) files.push_back(p.backup);
    if (p.built || p.backed_up) folders.insert(FolderOf(p.target));
  }
  for (const std::string& f : t.created_folders) folders.insert(FolderOf(f));
  return platform::Files().FlushFilesAndFolders(
      files, std::vector<std::string>(folders.begin(), folders.end()));
}

void Warn(Transaction& t, const std::string& what, const std::string& path, uint32_t error) {
  t.dialogue.Show(kWarning, "Warning: " + what + " " + path + platform::ErrorSuffix(error) + ".\n");
}
void Warn(Transaction& t, const std::string& what, const std::string& path) {
  Warn(t, what, path, platform::GetLastError());
}

// Once every helper file is gone and the folders say so on disk, the
// journal goes too; else it stays for the next run.
void EndJournal(Transaction& t, bool helpers_removed) {
  std::set<std::string> folders;
  for (const Plan& p : t.plans)
    if (!p.up_to_date) folders.insert(FolderOf(p.target));
  for (const std::string& f : t.created_folders) folders.insert(FolderOf(f));
  if (!FlushFolders(folders)) {
    Warn(t, "cannot flush the folders of", t.folder);
  } else if (helpers_removed && !RemoveJournal(t.folder)) {
    Warn(t, "cannot remove the journal", JournalPath(t.folder));
  }
}

}  // namespace

EngineResult Commit(Transaction& t) {
  if (t.Progress("Replacing files") != kResultDone) return kResultAborted;
  for (Plan& p : t.plans) {
    if (p.up_to_date || p.at_restart || p.entry->operation != Operation::kDelta) continue;
    if (!KeepOldVersion(p))
      return t.FailFile("the old version of " + p.target + " cannot be kept",
                        platform::GetLastError());
    p.backed_up = true;
  }
  if (!FlushBuilt(t))
    return t.FailFile("the new files in " + t.folder + " cannot be flushed to disk",
                      platform::GetLastError());
  for (Plan& p : t.plans) {
    if (p.at_restart && !ReplaceAtRestart(p.temp, p.target))
      return t.Fail(kResultFileInUse, p.target + " is in use and cannot be replaced" +
                                          platform::ErrorSuffix(platform::GetLastError()) + ".");
  }
  for (Plan& p : t.plans) {
    if (p.up_to_date || p.at_restart) continue;
    switch (p.entry->operation) {
      case Operation::kDelta:
        p.placed = PlaceFileUnflushed(p.temp, p.target, true);
        break;
      case Operation::kAdd:
        p.placed = PlaceFileUnflushed(p.temp, p.target, false);
        break;
      case Operation::kDelete:
        p.placed = p.backed_up = PlaceFileUnflushed(p.target, p.backup, false);
        break;
      case Operation::kKeep:  // always up to date
        break;
    }
    if (!p.placed) return t.FailFile(p.target + " cannot be replaced", platform::GetLastError());
  }
  return kResultDone;
}

void Undo(Transaction& t) {
  if (!t.journal_written) return;
  bool ok = true;
  for (auto p = t.plans.rbegin(); p != t.plans.rend(); ++p) {
    if (!p->placed) continue;
    if (p->entry->operation == Operation::kAdd) {
      if (!RemoveFile(p->target)) {
        Warn(t, "cannot remove", p->target);
        ok = false;
      }
    } else if (PlaceFile(p->backup, p->target, true)) {
      p->backed_up = false;
    } else {
      Warn(t, "cannot restore the old version of", p->target + " from " + p->backup);
      ok = false;
    }
  }
  for (const Plan& p : t.plans) {
    for (const std::string* helper : {&p.temp, &p.backup}) {
      if (helper == &p.temp ? !p.built || p.placed : !p.backed_up) continue;
      if (!RemoveFile(*helper)) {
        Warn(t, "cannot remove", *helper);
        ok = false;
      }
    }
  }
  for (auto f = t.created_folders.rbegin(); f != t.created_folders.rend(); ++f)
    platform::Files().RemoveDirectory(*f);
  EndJournal(t, ok);
}

// The old versions go all at once: a system may remove them side by side.
// The folders that the deleted files leave empty go too: a patch records
// the files of the new version, not its folders.
void RemoveBackups(Transaction& t) {
  std::vector<std::string> backups;
  for (const Plan& p : t.plans)
    if (p.backed_up) backups.push_back(p.backup);
  std::vector<uint32_t> errors;
  const bool ok = RemoveFiles(backups, &errors);
  for (size_t i = 0; i < backups.size(); ++i) {
    if (errors[i] != platform::kErrorSuccess)
      Warn(t, "cannot remove the old version", backups[i], errors[i]);
  }
  std::vector<std::string> deleted;
  for (const Plan& p : t.plans)
    if (p.placed && p.entry->operation == Operation::kDelete) deleted.push_back(p.target);
  RemoveEmptiedFolders(t.folder, deleted);
  EndJournal(t, ok);
}

}  // namespace deltaeng
