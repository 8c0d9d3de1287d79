#include "deltaeng/apply/patch_applier.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "deltaeng/apply/install_files.h"
#include "deltaeng/apply/recovery.h"
#include "deltaeng/apply/replace_at_restart.h"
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

// One entry of the patch on its way through the steps.
struct Plan {
  const PatchEntry* entry = nullptr;
  std::string target;          // the file in the install folder
  bool up_to_date = false;
  bool at_restart = false;     // in use: replaced at the next start
  std::string temp;            // the new version, built next to the target
  std::string backup;          // the old version, kept next to the target
  bool built = false;          // |temp| was made
  bool backed_up = false;      // |backup| holds the old version
  bool backup_copied = false;  // |backup| is a copy, not a second name
  bool placed = false;         // the new version took the target's name, or
                               // the deleted file went to |backup|
};

class Transaction {
 public:
  Transaction(const PatchTable& table, Reader& patch, const std::string& folder,
              Dialogue& dialogue)
      : table_(table), patch_(patch), folder_(folder), dialogue_(dialogue) {
    for (const PatchEntry& e : table.entries) {
      Plan plan;
      plan.entry = &e;
      plan.target = InstallPath(folder, e.path);
      plans_.push_back(plan);
    }
  }

  EngineResult Run(bool check_only) {
    EngineResult result = CheckPaths();
    if (result == kResultDone) result = Survey();
    if (result != kResultDone) return result;
    if (check_only) return Report();
    if (Pending() == 0) return NothingToDo();
    result = NameHelpers();
    if (result == kResultDone) result = StartJournal();
    if (result != kResultDone) return result;
    result = Build();
    if (result == kResultDone) result = Commit();
    if (result == kResultDone) result = SendFileLines();
    if (result != kResultDone) {
      Undo();
      return result;
    }
    RemoveBackups();
    return Conclude();
  }

 private:
  // A failure to show and its result; an abort wins over it.
  EngineResult Fail(EngineResult result, const std::string& text) {
    if (dialogue_.aborted()) return kResultAborted;
    dialogue_.Show(kError, "Error: " + text + "\n");
    return result;
  }
  EngineResult Progress(const std::string& text) {
    return dialogue_.Show(kProgress, text + "\n") ? kResultDone : kResultAborted;
  }

  size_t Pending() const {
    size_t n = 0;
    for (const Plan& p : plans_) n += p.up_to_date ? 0 : 1;
    return n;
  }

  EngineResult CheckPaths() {
    std::string folder_final;
    const bool folder_found =
        platform::Files().GetFinalPathName(folder_, &folder_final);
    for (const Plan& p : plans_) {
      std::string reason = UnsafePathReason(p.entry->path);
      if (reason.empty() && folder_found) {
        const std::string link = LinkLeadingOut(p.entry->path, folder_final);
        if (!link.empty())
          reason = "its path passes through " + link +
                   ", a link that leads outside the install folder";
      }
      if (!reason.empty())
        return Fail(kResultUnsafePath, "the patch names the file " + p.entry->path +
                                           ", which is refused: " + reason + ".");
    }
    return kResultDone;
  }

  // The first existing part of |path| below the install folder that, once
  // symbolic links and junctions are followed, lies outside the folder's own
  // final path |folder_final|; empty when there is none. Links that stay
  // inside the folder are followed like any other folder. A folder found
  // inside once is not looked at again for the next paths through it.
  std::string LinkLeadingOut(const std::string& path,
                             const std::string& folder_final) {
    platform::FileSystem& files = platform::Files();
    std::string folder_key = PathKey(folder_final);
    if (!folder_key.empty() && folder_key.back() == '\\') folder_key.pop_back();
    for (size_t end = path.find_first_of("\\/");;
         end = path.find_first_of("\\/", end + 1)) {
      const std::string part = InstallPath(folder_, path.substr(0, end));
      const bool folder = end != std::string::npos;
      if (folder && folders_inside_.count(PathKey(part)) != 0) continue;
      std::string final_path;
      if (!files.GetFinalPathName(part, &final_path)) return "";
      const std::string key = PathKey(final_path);
      const bool inside =
          key.compare(0, folder_key.size() + 1, folder_key + '\\') == 0;
      if (!inside) return part;
      if (!folder) return "";
      folders_inside_.insert(PathKey(part));
    }
  }

  EngineResult Survey() {
    if (Progress("Checking " + std::to_string(plans_.size()) + " files in " +
                 folder_) != kResultDone)
      return kResultAborted;
    for (Plan& p : plans_) {
      EngineResult result = Examine(p);
      if (result != kResultDone) return result;
    }
    return kResultDone;
  }

  // A file that opens for writing too is there, is no folder and may be
  // replaced: for the usual file of a patch one open tells all that. Any
  // other is looked at step by step, to tell why.
  EngineResult Examine(Plan& p) {
    uint32_t error = 0;
    std::unique_ptr<SeamFileReader> file =
        SeamFileReader::Open(p.target, &error, SeamFileReader::Access::kReadAndWrite);
    if (file) return Judge(p, file.get());
    platform::FileSystem& files = platform::Files();
    const uint32_t attributes = files.GetFileAttributes(p.target);
    const bool exists = attributes != platform::kInvalidFileAttributes;
    if (!exists) {
      error = platform::GetLastError();
      if (error != platform::kErrorFileNotFound &&
          error != platform::kErrorPathNotFound)
        return Fail(kResultFileFailed, p.target + " cannot be examined" + platform::ErrorSuffix(error) + ".");
      return Judge(p, nullptr);
    }
    if (attributes & platform::kFileAttributeDirectory)
      return Fail(kResultFilesDiffer, p.target + " is a folder, not a file.");
    file = SeamFileReader::Open(p.target, &error);
    if (!file)
      return Fail(kResultFileFailed, p.target + " cannot be read" + platform::ErrorSuffix(error) + ".");
    const EngineResult result = Judge(p, file.get());
    if (result != kResultDone || p.up_to_date) return result;
    return CheckReplaceable(p, attributes);
  }

  // Whether the target |file| (null: missing) is the version that the patch
  // changes or the one it makes, and so whether it is up to date.
  EngineResult Judge(Plan& p, SeamFileReader* file) {
    const PatchEntry& e = *p.entry;
    const bool exists = file != nullptr;
    bool is_old = false, is_new = false;
    if (exists) {
      uint64_t hash = 0;
      if (!HashFile(*file, &hash))
        return Fail(kResultFileFailed, p.target + " cannot be read" + platform::ErrorSuffix(platform::GetLastError()) + ".");
      is_old = e.operation != Operation::kAdd && file->Size() == e.old_size &&
               hash == e.old_hash;
      is_new = e.operation != Operation::kDelete && file->Size() == e.new_size &&
               hash == e.new_hash;
    }
    switch (e.operation) {
      case Operation::kDelta:
        p.up_to_date = is_new && !is_old;
        if (!is_old && !is_new)
          return Fail(kResultFilesDiffer,
                      exists ? p.target + " is neither the version that this patch updates nor the new one."
                             : p.target + " is missing.");
        break;
      case Operation::kAdd:
        p.up_to_date = exists;
        if (exists && !is_new)
          return Fail(kResultFilesDiffer, p.target + " exists already and is not the version that this patch adds.");
        break;
      case Operation::kDelete:
        p.up_to_date = !exists;
        if (exists && !is_old)
          return Fail(kResultFilesDiffer, p.target + " is not the version that this patch deletes.");
        break;
    }
    return kResultDone;
  }

  // An existing file to replace or delete must be writable and not in use.
  EngineResult CheckReplaceable(Plan& p, uint32_t attributes) {
    if (attributes & platform::kFileAttributeReadonly)
      return Fail(kResultFileFailed, p.target + " is read-only; clear its read-only attribute and try again.");
    platform::FileSystem& files = platform::Files();
    const platform::Handle probe = files.CreateFile(
        p.target, platform::kGenericWrite,
        platform::kFileShareRead | platform::kFileShareWrite | platform::kFileShareDelete,
        platform::kOpenExisting, platform::kFileAttributeNormal);
    if (probe != platform::kInvalidHandle) {
      files.CloseHandle(probe);
      return kResultDone;
    }
    const uint32_t error = platform::GetLastError();
    if (error == platform::kErrorSharingViolation &&
        p.entry->operation == Operation::kDelta && CanReplaceAtRestart()) {
      p.at_restart = true;
      return kResultDone;
    }
    if (error == platform::kErrorSharingViolation)
      return Fail(kResultFileFailed, p.target + " is in use; close the program that uses it and try again.");
    return Fail(kResultFileFailed, p.target + " cannot be replaced" + platform::ErrorSuffix(error) + ".");
  }

  EngineResult Report() {
    for (const Plan& p : plans_) {
      static const char* const kWould[] = {"", "would be patched", "would be added",
                                           "would be deleted"};
      const std::string what =
          p.up_to_date ? "is up to date" : kWould[static_cast<int>(p.entry->operation)];
      if (!dialogue_.Show(kDetail, p.entry->path + ": " + what + "\n")) return kResultAborted;
    }
    return dialogue_.Show(kSummary, "Check complete: " + std::to_string(Pending()) +
                                        " of " + std::to_string(plans_.size()) +
                                        " files would change; nothing was changed.\n")
               ? kResultDone
               : kResultAborted;
  }

  EngineResult NothingToDo() {
    for (const Plan& p : plans_) {
      const std::string* target =
          p.entry->operation == Operation::kDelete ? nullptr : &p.target;
      if (!dialogue_.FileLine(p.entry->path, target, false, true, false))
        return kResultAborted;
    }
    return dialogue_.Show(kSummary,
                          "Nothing to do: every file of this patch is already up to date.\n")
               ? kResultDone
               : kResultAborted;
  }

  // Makes the folders above |path| that are missing, remembering them;
  // they reach the disk with the new files (FlushBuilt). Each folder is
  // looked at once in a run.
  bool MakeParents(const std::string& path) {
    for (size_t at = folder_.size() + 1; at < path.size(); ++at) {
      if (path[at] != '\\') continue;
      const std::string parent = path.substr(0, at);
      if (!folders_present_.insert(PathKey(parent)).second ||
          platform::Files().GetFileAttributes(parent) != platform::kInvalidFileAttributes)
        continue;
      if (!platform::Files().CreateDirectory(parent)) {
        folders_present_.erase(PathKey(parent));
        return false;
      }
      created_folders_.push_back(parent);
    }
    return true;
  }

  EngineResult Build() {
    for (Plan& p : plans_) {
      if (p.up_to_date || p.entry->operation == Operation::kDelete) continue;
      if (Progress("Building " + p.entry->path) != kResultDone) return kResultAborted;
      EngineResult result = BuildOne(p);
      if (result != kResultDone) return result;
    }
    return kResultDone;
  }

  EngineResult BuildOne(Plan& p) {
    if (!MakeParents(p.target))
      return Fail(kResultFileFailed, "the folder of " + p.target + " cannot be made" + platform::ErrorSuffix(platform::GetLastError()) + ".");
    uint32_t error = 0;
    std::unique_ptr<SeamFileWriter> out = SeamFileWriter::Create(p.temp, &error);
    if (!out)
      return Fail(kResultFileFailed, "the new version of " + p.target +
                                         " cannot be created" + platform::ErrorSuffix(error) + ".");
    p.built = true;
    const PatchEntry& e = *p.entry;
    SliceReader data(patch_, e.data_offset, e.data_size);
    Status status;
    if (e.operation == Operation::kDelta) {
      std::unique_ptr<SeamFileReader> old_file = SeamFileReader::Open(p.target, &error);
      if (!old_file) {
        status = Status::ReadFailed(p.target + " cannot be read" + platform::ErrorSuffix(error));
      } else {
        status = DecodeEntryData(e, data, *old_file, *out);
      }
    } else {
      MemoryReader no_old_file(nullptr, 0);
      status = DecodeEntryData(e, data, no_old_file, *out);
    }
    // Flushed with all the others before any of them takes its place.
    const bool closed = out->CloseUnflushed();
    if (dialogue_.aborted()) return kResultAborted;
    if (status.fault == Fault::kDamaged || status.fault == Fault::kUnsupported)
      return Fail(kResultPatchDamaged, status.message + " (for " + e.path + ").");
    if (status.fault == Fault::kReadFailed)
      return Fail(kResultFileFailed, status.message + " (for " + e.path + ").");
    if (!closed)
      return Fail(kResultFileFailed, "the new version of " + p.target +
                                         " cannot be written" + platform::ErrorSuffix(out->error()) + ".");
    if (out->size() != e.new_size || out->hash() != e.new_hash)
      return Fail(kResultPatchDamaged, "the patch file is damaged: the new version of " +
                                           e.path + " does not come out as it should.");
    return kResultDone;
  }

  // Chooses the helper names of every file to change, free on disk and
  // among each other, before the journal records them. The names of each
  // folder are read once, instead of a look for every name tried.
  EngineResult NameHelpers() {
    std::set<std::string> taken;
    std::map<std::string, bool> listed;  // by folder key: its names are in |taken|
    for (Plan& p : plans_) {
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
        return Fail(kResultFileFailed, "no free name is left next to " + p.target + ".");
    }
    return kResultDone;
  }

  // Adds the keys of the names in |folder| to *taken; false when the
  // folder cannot be read. A folder that does not exist yet holds none.
  static bool TakeNamesIn(const std::string& folder, std::set<std::string>* taken) {
    platform::FileSystem& files = platform::Files();
    platform::FindData found;
    const platform::Handle search = files.FindFirstFile(folder + "\\*", &found);
    if (search == platform::kInvalidHandle) {
      const uint32_t error = platform::GetLastError();
      return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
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
  static bool FreeHelper(const std::string& target, const char* suffix, bool names_taken,
                         std::set<std::string>* taken, std::string* path) {
    for (int i = 0; i < 100; ++i) {
      *path = FolderOf(target) + "\\" + HelperName(target, suffix, i);
      if (taken->count(PathKey(*path)) == 0 &&
          (names_taken ||
           (platform::Files().GetFileAttributes(*path) == platform::kInvalidFileAttributes &&
            (platform::GetLastError() == platform::kErrorFileNotFound ||
             platform::GetLastError() == platform::kErrorPathNotFound)))) {
        taken->insert(PathKey(*path));
        return true;
      }
    }
    path->clear();
    return false;
  }

  EngineResult StartJournal() {
    Journal journal;
    const std::string head = EncodePatchHead(table_);
    journal.patch = Xxh64::Of(head.data(), head.size() - kTableHashSize);
    for (const Plan& p : plans_) {
      if (p.up_to_date) continue;
      const PatchEntry& e = *p.entry;
      JournalFile f;
      f.path = e.path;
      f.new_helper = p.temp.empty() ? "" : NameOf(p.temp);
      f.old_helper = p.backup.empty() ? "" : NameOf(p.backup);
      if (e.operation != Operation::kAdd) f.before = {true, e.old_size, e.old_hash};
      if (e.operation != Operation::kDelete) f.after = {true, e.new_size, e.new_hash};
      journal.files.push_back(f);
    }
    uint32_t error = 0;
    if (!WriteJournal(folder_, journal, &error))
      return Fail(kResultFileFailed, "the journal " + JournalPath(folder_) +
                                         " cannot be written" + platform::ErrorSuffix(error) + ".");
    journal_written_ = true;
    return kResultDone;
  }

  // Each name holds the old or the new version at every moment. Every old
  // version to replace gets a second name first; then the new versions,
  // those second names and the folders made reach the disk in one flush.
  // From there on a stop at any moment leaves each file's new version on
  // disk under its own name or its helper's, and its old version under
  // its own name or its second one: the moves that follow need no flush
  // each, only one at the end (EndJournal), before the journal goes.
  EngineResult Commit() {
    if (Progress("Replacing files") != kResultDone) return kResultAborted;
    for (Plan& p : plans_) {
      if (p.up_to_date || p.at_restart || p.entry->operation != Operation::kDelta) continue;
      if (!KeepOldVersion(p))
        return Fail(kResultFileFailed, "the old version of " + p.target + " cannot be kept" +
                                           platform::ErrorSuffix(platform::GetLastError()) + ".");
      p.backed_up = true;
    }
    if (!FlushBuilt())
      return Fail(kResultFileFailed, "the new files in " + folder_ + " cannot be flushed to disk" +
                                         platform::ErrorSuffix(platform::GetLastError()) + ".");
    for (Plan& p : plans_) {
      if (p.at_restart && !ReplaceAtRestart(p.temp, p.target))
        return Fail(kResultFileFailed, p.target + " is in use and cannot be replaced" + platform::ErrorSuffix(platform::GetLastError()) + ".");
    }
    for (Plan& p : plans_) {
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
      }
      if (!p.placed)
        return Fail(kResultFileFailed, p.target + " cannot be replaced" +
                                           platform::ErrorSuffix(platform::GetLastError()) + ".");
    }
    return kResultDone;
  }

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
  bool FlushBuilt() {
    std::vector<std::string> files;
    std::set<std::string> folders;
    for (const Plan& p : plans_) {
      if (p.built) files.push_back(p.temp);
      if (p.backup_copied) files.push_back(p.backup);
      if (p.built || p.backed_up) folders.insert(FolderOf(p.target));
    }
    for (const std::string& f : created_folders_) folders.insert(FolderOf(f));
    return platform::Files().FlushFilesAndFolders(
        files, std::vector<std::string>(folders.begin(), folders.end()));
  }

  EngineResult SendFileLines() {
    for (const Plan& p : plans_) {
      const std::string* target =
          p.entry->operation == Operation::kDelete ? nullptr : &p.target;
      if (!dialogue_.FileLine(p.entry->path, target, !p.up_to_date && !p.at_restart,
                              p.up_to_date, p.at_restart))
        return kResultAborted;
    }
    return kResultDone;
  }

  // Puts every file back as it was and removes what the patch made. When a
  // step fails the journal stays, and the next run finishes the work.
  void Undo() {
    if (!journal_written_) return;
    bool ok = true;
    for (auto p = plans_.rbegin(); p != plans_.rend(); ++p) {
      if (!p->placed) continue;
      if (p->entry->operation == Operation::kAdd) {
        if (!RemoveFile(p->target)) {
          Warn("cannot remove", p->target);
          ok = false;
        }
      } else if (PlaceFile(p->backup, p->target, true)) {
        p->backed_up = false;
      } else {
        Warn("cannot restore the old version of", p->target + " from " + p->backup);
        ok = false;
      }
    }
    for (const Plan& p : plans_) {
      for (const std::string* helper : {&p.temp, &p.backup}) {
        if (helper == &p.temp ? !p.built || p.placed : !p.backed_up) continue;
        if (!RemoveFile(*helper)) {
          Warn("cannot remove", *helper);
          ok = false;
        }
      }
    }
    for (auto f = created_folders_.rbegin(); f != created_folders_.rend(); ++f)
      platform::Files().RemoveDirectory(*f);
    EndJournal(ok);
  }

  // The old versions go all at once: a system may remove them side by side.
  void RemoveBackups() {
    std::vector<std::string> backups;
    for (const Plan& p : plans_)
      if (p.backed_up) backups.push_back(p.backup);
    std::vector<uint32_t> errors;
    const bool ok = RemoveFiles(backups, &errors);
    for (size_t i = 0; i < backups.size(); ++i) {
      if (errors[i] != platform::kErrorSuccess)
        Warn("cannot remove the old version", backups[i], errors[i]);
    }
    EndJournal(ok);
  }

  // Once every helper file is gone and the folders say so on disk, the
  // journal goes too; else it stays for the next run.
  void EndJournal(bool helpers_removed) {
    std::set<std::string> folders;
    for (const Plan& p : plans_)
      if (!p.up_to_date) folders.insert(FolderOf(p.target));
    for (const std::string& f : created_folders_) folders.insert(FolderOf(f));
    if (!FlushFolders(folders)) {
      Warn("cannot flush the folders of", folder_);
    } else if (helpers_removed && !RemoveJournal(folder_)) {
      Warn("cannot remove the journal", JournalPath(folder_));
    }
  }

  void Warn(const std::string& what, const std::string& path) {
    Warn(what, path, platform::GetLastError());
  }
  void Warn(const std::string& what, const std::string& path, uint32_t error) {
    dialogue_.Show(kWarning, "Warning: " + what + " " + path + platform::ErrorSuffix(error) + ".\n");
  }

  EngineResult Conclude() {
    size_t counts[4] = {}, up_to_date = 0, at_restart = 0;
    for (const Plan& p : plans_) {
      if (p.up_to_date)
        ++up_to_date;
      else
        ++counts[static_cast<int>(p.entry->operation)];
      if (p.at_restart) ++at_restart;
    }
    std::string text = "Patch complete: " + std::to_string(counts[1]) + " changed, " +
                       std::to_string(counts[2]) + " added, " + std::to_string(counts[3]) +
                       " deleted, " + std::to_string(up_to_date) + " already up to date.\n";
    if (at_restart > 0 && !dialogue_.RebootNotice()) return kResultAborted;
    return dialogue_.Show(kSummary, text) ? kResultDone : kResultAborted;
  }

  const PatchTable& table_;
  Reader& patch_;
  std::string folder_;
  Dialogue& dialogue_;
  std::vector<Plan> plans_;
  std::vector<std::string> created_folders_;
  std::set<std::string> folders_inside_;  // keys of folders that LinkLeadingOut passed
  std::set<std::string> folders_present_;  // keys of folders that MakeParents found or made
  bool journal_written_ = false;
};

}  // namespace

EngineResult ApplyPatch(const PatchTable& table, Reader& patch,
                        const std::string& folder, bool check_only,
                        Dialogue& dialogue) {
  if (check_only && HasInterruptedRun(folder) &&
      !dialogue.Show(kInformation, "An interrupted patch run in " + folder +
                                       " waits to be finished by the next run.\n"))
    return kResultAborted;
  if (!check_only) {
    const EngineResult result = FinishInterruptedRun(folder, dialogue);
    if (result != kResultDone) return result;
  }
  return Transaction(table, patch, folder, dialogue).Run(check_only);
}

}  // namespace deltaeng
