#include "deltaeng/apply/recovery.h"

#include <set>
#include <vector>

#include "deltaeng/apply/failure.h"
#include "deltaeng/apply/install_files.h"
#include "deltaeng/format/entry_path.h"
#include "deltaeng/format/helper_names.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// One file of the journal as it is found on disk.
struct Found {
  const JournalFile* file = nullptr;
  std::string target, new_path, old_path;
  FileVersion at_target, at_new, at_old;
};

class Recovery {
 public:
  Recovery(const std::string& folder, Dialogue& dialogue)
      : folder_(folder), dialogue_(dialogue) {}

  EngineResult Run() {
    bool found = false;
    EngineResult result = Read(&found);
    if (result != kResultDone || !found) return result;
    const bool forward = NewVersionsComplete();
    for (const Found& f : found_) {
      result = forward ? Forward(f, false) : Back(f, false);
      if (result != kResultDone) return result;
    }
    std::vector<std::string> deleted;
    for (const Found& f : found_) {
      for (const std::string* helper : {&f.new_path, &f.old_path}) {
        if (helper->empty()) continue;
        if (!RemoveFile(*helper))
          return FailFile("the helper file " + *helper + " cannot be removed",
                          platform::GetLastError());
      }
      if (forward && !f.file->after.present) deleted.push_back(f.target);
    }
    RemoveEmptiedFolders(folder_, deleted);
    // The moves need no flush each: until the journal goes, the next run
    // would finish them again.
    if (!FlushFolders(folders_) || !RemoveJournal(folder_))
      return FailFile("the journal " + JournalPath(folder_) + " cannot be removed",
                      platform::GetLastError());
    const std::string count = std::to_string(found_.size());
    return Tell(forward ? "An interrupted patch run in " + folder_ + " was finished: its " +
                              count + " files are at their new version; its helper files were removed."
                        : "An interrupted patch run in " + folder_ + " was undone: its " + count +
                              " files are as they were before it; its helper files were removed.");
  }

  EngineResult Preview(std::map<std::string, FileVersion>* after_recovery) {
    bool found = false;
    EngineResult result = Read(&found, true);
    if (result != kResultDone || !found) return result;
    const bool forward = NewVersionsComplete();
    for (const Found& f : found_) {
      result = forward ? Forward(f, true) : Back(f, true);
      if (result != kResultDone) return result;
      (*after_recovery)[PathKey(f.target)] = forward ? f.file->after : f.file->before;
    }
    const std::string count = std::to_string(found_.size());
    return Tell("An interrupted patch run in " + folder_ +
                " waits to be finished by the next run, which will " +
                (forward ? "bring its " + count + " files to their new version"
                         : "put its " + count + " files back as they were before it") +
                "; the files below are told as they will be then.");
  }

 private:
  // Reads the journal and looks at its files; *found is false when there
  // is nothing to finish. A damaged journal is removed, unless |preview|.
  EngineResult Read(bool* found, bool preview = false) {
    *found = false;
    uint32_t error = 0;
    switch (ReadJournal(folder_, &journal_, &error)) {
      case JournalState::kNone:
        return kResultDone;
      case JournalState::kUnreadable:
        return FailFile("the journal " + JournalPath(folder_) + " cannot be read", error);
      case JournalState::kDamaged:
        // The journal is complete and flushed before the first helper file
        // is made: a damaged one was cut while it was written, and the run
        // had changed nothing.
        if (preview)
          return Tell("An interrupted patch run in " + folder_ +
                      " had changed nothing; the next run removes its journal.");
        if (!RemoveJournal(folder_))
          return FailFile("the journal " + JournalPath(folder_) + " cannot be removed",
                          platform::GetLastError());
        return Tell("An interrupted patch run in " + folder_ +
                    " had changed nothing; its journal was removed.");
      case JournalState::kFound:
        break;
    }
    *found = true;
    return Look();
  }

  EngineResult Fail(EngineResult result, const std::string& text) {
    return ShowFailure(dialogue_, result, text);
  }
  EngineResult FailFile(const std::string& what, uint32_t error) {
    return ShowFileFailure(dialogue_, what, error);
  }
  EngineResult Tell(const std::string& text) {
    return dialogue_.Show(kInformation, text + "\n") ? kResultDone : kResultAborted;
  }

  EngineResult Look() {
    for (const JournalFile& file : journal_.files) {
      Found f;
      f.file = &file;
      if (!UnsafePathReason(file.path).empty() || !SafeHelper(file.new_helper) ||
          !SafeHelper(file.old_helper))
        return Fail(kResultUnsafePath, "the journal " + JournalPath(folder_) +
                                           " names a file outside the install folder.");
      f.target = InstallPath(folder_, file.path);
      const std::string folder = FolderOf(f.target);
      folders_.insert(folder);
      if (!file.new_helper.empty()) f.new_path = folder + "\\" + file.new_helper;
      if (!file.old_helper.empty()) f.old_path = folder + "\\" + file.old_helper;
      uint32_t error = 0;
      for (auto [path, version] : {std::pair{&f.target, &f.at_target},
                                   std::pair{&f.new_path, &f.at_new},
                                   std::pair{&f.old_path, &f.at_old}}) {
        if (!path->empty() && !ReadVersion(*path, version, &error))
          return FailFile(*path + " cannot be read", error);
      }
      found_.push_back(f);
    }
    return kResultDone;
  }

  static bool SafeHelper(const std::string& name) {
    return name.empty() || (UnsafePathReason(name).empty() &&
                            name.find_first_of("\\/") == std::string::npos);
  }

  bool NewVersionsComplete() const {
    for (const Found& f : found_) {
      const FileVersion& after = f.file->after;
      if (after.present && !(f.at_target == after) && !(f.at_new == after)) return false;
    }
    return true;
  }

  // Each file must still be one of the versions that the run knew.
  EngineResult Known(const Found& f) {
    if (!f.at_target.present || f.at_target == f.file->before || f.at_target == f.file->after)
      return kResultDone;
    return Fail(kResultFilesDiffer, f.target + " was changed after an interrupted patch run; "
                                    "it is neither the version before that run nor after it.");
  }

  // |preview|: only the checks.
  EngineResult Forward(const Found& f, bool preview) {
    EngineResult result = Known(f);
    if (result != kResultDone || f.at_target == f.file->after || preview) return result;
    if (f.file->after.present ? PlaceFileUnflushed(f.new_path, f.target, true)
                              : RemoveFile(f.target))
      return kResultDone;
    return FailFile(f.target + " cannot be brought to its new version", platform::GetLastError());
  }

  EngineResult Back(const Found& f, bool preview) {
    EngineResult result = Known(f);
    if (result != kResultDone || f.at_target == f.file->before) return result;
    if (f.file->before.present && !(f.at_old == f.file->before))
      return Fail(kResultFilesDiffer, "the version of " + f.target +
                                          " before an interrupted patch run is lost.");
    if (preview) return kResultDone;
    if (f.file->before.present ? PlaceFileUnflushed(f.old_path, f.target, true)
                               : RemoveFile(f.target))
      return kResultDone;
    return FailFile(f.target + " cannot be put back", platform::GetLastError());
  }

  std::string folder_;
  Dialogue& dialogue_;
  Journal journal_;
  std::vector<Found> found_;
  std::set<std::string> folders_;
};

}  // namespace

EngineResult FinishInterruptedRun(const std::string& folder, Dialogue& dialogue) {
  return Recovery(folder, dialogue).Run();
}

EngineResult PreviewInterruptedRun(const std::string& folder, Dialogue& dialogue,
                                   std::map<std::string, FileVersion>* after_recovery) {
  return Recovery(folder, dialogue).Preview(after_recovery);
}

}  // namespace deltaeng
