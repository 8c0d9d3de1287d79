#include "deltaeng/apply/survey.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "deltaeng/apply/install_files.h"
#include "deltaeng/apply/replace_at_restart.h"
#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/entry_path.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// The first existing part of |path| below the install folder that, once
// symbolic links and junctions are followed, lies outside the folder's own
// final path |folder_final|; empty when there is none. Links that stay
// inside the folder are followed like any other folder. A folder found
// inside once (its key in *folders_inside) is not looked at again for the
// next paths through it.
std::string LinkLeadingOut(const Transaction& t, const std::string& path,
                           const std::string& folder_final,
                           std::set<std::string>* folders_inside) {
  platform::FileSystem& files = platform::Files();
  std::string folder_key = PathKey(folder_final);
  if (!folder_key.empty() && folder_key.back() == '\\') folder_key.pop_back();
  for (size_t end = path.find_first_of("\\/");;
       end = path.find_first_of("\\/", end + 1)) {
    const std::string part = InstallPath(t.folder, path.substr(0, end));
    const bool folder = end != std::string::npos;
    if (folder && folders_inside->count(PathKey(part)) != 0) continue;
    std::string final_path;
    if (!files.GetFinalPathName(part, &final_path)) return "";
    const std::string key = PathKey(final_path);
    const bool inside =
        key.compare(0, folder_key.size() + 1, folder_key + '\\') == 0;
    if (!inside) return part;
    if (!folder) return "";
    folders_inside->insert(PathKey(part));
  }
}

EngineResult CheckPaths(Transaction& t) {
  std::string folder_final;
  const bool folder_found =
      platform::Files().GetFinalPathName(t.folder, &folder_final);
  std::set<std::string> folders_inside;
  for (const Plan& p : t.plans) {
    std::string reason = UnsafePathReason(p.entry->path);
    if (reason.empty() && folder_found) {
      const std::string link = LinkLeadingOut(t, p.entry->path, folder_final, &folders_inside);
      if (!link.empty())
        reason = "its path passes through " + link +
                 ", a link that leads outside the install folder";
    }
    if (!reason.empty())
      return t.Fail(kResultUnsafePath, "the patch names the file " + p.entry->path +
                                           ", which is refused: " + reason + ".");
  }
  return kResultDone;
}

// Two patches of a run may name the same file only alike: then it is one
// file of the run. Any other pair would leave the file at the version of
// whichever came last, which neither patch has checked.
bool SameChange(const PatchEntry& a, const PatchEntry& b) {
  return a.operation == b.operation && a.old_size == b.old_size && a.old_hash == b.old_hash &&
         a.new_size == b.new_size && a.new_hash == b.new_hash;
}

// The same entries, in any order: the reader has made sure that the
// entries of one file in one patch differ in their old version.
bool SameChanges(const std::vector<const PatchEntry*>& a,
                 const std::vector<const PatchEntry*>& b) {
  if (a.size() != b.size()) return false;
  for (const PatchEntry* x : b) {
    if (std::none_of(a.begin(), a.end(), [x](const PatchEntry* y) { return SameChange(*x, *y); }))
      return false;
  }
  return true;
}

EngineResult PlanEntries(Transaction& t) {
  std::map<std::string, size_t> planned;  // by the target's key: its plan
  for (const OpenedPatch& patch : t.patches) {
    // This patch's plans, each with every entry of its file.
    std::vector<Plan> own;
    std::map<std::string, size_t> own_index;
    for (const PatchEntry& e : patch.table.entries) {
      const std::string target = InstallPath(t.folder, e.path);
      const auto [found, added] = own_index.emplace(PathKey(target), own.size());
      if (added) {
        Plan plan;
        plan.patch = &patch;
        plan.entry = &e;
        plan.target = target;
        own.push_back(plan);
      }
      own[found->second].choices.push_back(&e);
    }
    for (Plan& plan : own) {
      const auto [found, added] = planned.emplace(PathKey(plan.target), t.plans.size());
      if (added) {
        t.plans.push_back(std::move(plan));
        continue;
      }
      const Plan& first = t.plans[found->second];
      if (!SameChanges(first.choices, plan.choices))
        return t.Fail(kResultPatchDamaged,
                      "the patches " + first.patch->name + " and " + patch.name +
                          " both name the file " + plan.entry->path +
                          ", each with another version; they cannot be applied together.");
    }
  }
  return kResultDone;
}

// A version of a file as a text: its size and hash, or "missing".
std::string VersionText(const FileVersion& v) {
  if (!v.present) return "missing";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(v.hash));
  return std::to_string(v.size) + " bytes, hash " + hash;
}

// Why |file| fits no entry of |p|'s file: what the one entry of the file
// expects; for several, each version that they know.
std::string Mismatch(const Plan& p, const FileVersion& file) {
  if (p.choices.size() > 1) {
    std::string known;
    for (const PatchEntry* e : p.choices)
      known += "entry " + std::to_string(EntryNumber(p, *e)) + ": " +
               VersionText(OldVersion(*e)) + "; ";
    return std::string(file.present ? "is" : "is missing, which is") +
           " none of the versions that this patch knows (" + known +
           "new: " + VersionText(NewVersion(*p.entry)) + ")";
  }
  switch (p.entry->operation) {
    case Operation::kDelta:
      return file.present ? "is neither the version that this patch updates nor the new one"
                          : "is missing";
    case Operation::kAdd:
      return "exists already and is not the version that this patch adds";
    case Operation::kDelete:
      return "is not the version that this patch deletes";
    case Operation::kKeep:
      return file.present ? "is not the version that this patch expects; the patch "
                            "does not change it, so it must be as it was installed"
                          : "is missing; the patch does not change it, so it must be "
                            "there as it was installed";
  }
  return "";
}

// Which entry of |p|'s file fits |file| (not present: missing): the one
// whose old version it is, else the file is up to date at the new version
// or fits none (why, in p.mismatch).
void Judge(Plan& p, const FileVersion& file) {
  for (const PatchEntry* e : p.choices) {
    if (OldVersion(*e) == file) {
      p.entry = e;
      p.up_to_date = e->operation == Operation::kKeep;
      return;
    }
  }
  p.up_to_date = NewVersion(*p.entry) == file;
  if (!p.up_to_date) p.mismatch = Mismatch(p, file);
}

// Judges |p| by the file that |file| reads (null: missing).
EngineResult JudgeFile(Transaction& t, Plan& p, SeamFileReader* file) {
  FileVersion version;
  if (file != nullptr && !ReadVersionOf(*file, &version))
    return t.FailFile(p.target + " cannot be read", platform::GetLastError());
  Judge(p, version);
  return kResultDone;
}

// An existing file to replace or delete must be writable and not in use.
EngineResult CheckReplaceable(Transaction& t, Plan& p, uint32_t attributes) {
  if (attributes & platform::kFileAttributeReadonly)
    return t.Fail(kResultFileReadOnly, p.target + " is read-only; clear its read-only attribute and try again.");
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
    return t.Fail(kResultFileInUse, p.target + " is in use; close the program that uses it and try again.");
  return t.FailFile(p.target + " cannot be replaced", error);
}

// A file that opens for writing too is there, is no folder and may be
// replaced: for the usual file of a patch one open tells all that. Any
// other is looked at step by step, to tell why.
EngineResult Examine(Transaction& t, Plan& p) {
  uint32_t error = 0;
  std::unique_ptr<SeamFileReader> file =
      SeamFileReader::Open(p.target, &error, SeamFileReader::Access::kReadAndWrite);
  if (file) return JudgeFile(t, p, file.get());
  platform::FileSystem& files = platform::Files();
  const uint32_t attributes = files.GetFileAttributes(p.target);
  const bool exists = attributes != platform::kInvalidFileAttributes;
  if (!exists) {
    error = platform::GetLastError();
    if (!MissingError(error))
      return t.FailFile(p.target + " cannot be examined", error);
    return JudgeFile(t, p, nullptr);
  }
  if (attributes & platform::kFileAttributeDirectory) {
    p.mismatch = "is a folder, not a file";
    return kResultDone;
  }
  file = SeamFileReader::Open(p.target, &error);
  if (!file)
    return t.FailFile(p.target + " cannot be read", error);
  const EngineResult result = JudgeFile(t, p, file.get());
  if (result != kResultDone || p.up_to_date || !p.mismatch.empty()) return result;
  return CheckReplaceable(t, p, attributes);
}

}  // namespace

size_t EntryNumber(const Plan& p, const PatchEntry& e) {
  return static_cast<size_t>(&e - p.patch->table.entries.data()) + 1;
}

EngineResult Survey(Transaction& t) {
  EngineResult result = PlanEntries(t);
  if (result == kResultDone) result = CheckPaths(t);
  if (result != kResultDone) return result;
  if (t.Progress("Checking " + std::to_string(t.plans.size()) + " files in " +
                 t.folder) != kResultDone)
    return kResultAborted;
  for (Plan& p : t.plans) {
    const auto waiting = t.after_recovery.find(PathKey(p.target));
    if (waiting != t.after_recovery.end()) {
      Judge(p, waiting->second);
    } else {
      result = Examine(t, p);
      if (result != kResultDone) return result;
    }
    if (!p.mismatch.empty() && !t.check_only)
      return t.Fail(kResultFilesDiffer, p.target + " " + p.mismatch + ".");
  }
  return kResultDone;
}

}  // namespace deltaeng
