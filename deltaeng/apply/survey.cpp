#include "deltaeng/apply/survey.h"

#include <memory>
#include <set>
#include <string>

#include "deltaeng/apply/replace_at_restart.h"
#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/entry_path.h"
#include "platform/error_text.h"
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

// Whether the target |file| (null: missing) is the version that the patch
// changes or the one it makes, and so whether it is up to date.
EngineResult Judge(Transaction& t, Plan& p, SeamFileReader* file) {
  const PatchEntry& e = *p.entry;
  const bool exists = file != nullptr;
  bool is_old = false, is_new = false;
  if (exists) {
    uint64_t hash = 0;
    if (!HashFile(*file, &hash))
      return t.Fail(kResultFileFailed, p.target + " cannot be read" + platform::ErrorSuffix(platform::GetLastError()) + ".");
    is_old = e.operation != Operation::kAdd && file->Size() == e.old_size &&
             hash == e.old_hash;
    is_new = e.operation != Operation::kDelete && file->Size() == e.new_size &&
             hash == e.new_hash;
  }
  switch (e.operation) {
    case Operation::kDelta:
      p.up_to_date = is_new && !is_old;
      if (!is_old && !is_new)
        return t.Fail(kResultFilesDiffer,
                      exists ? p.target + " is neither the version that this patch updates nor the new one."
                             : p.target + " is missing.");
      break;
    case Operation::kAdd:
      p.up_to_date = exists;
      if (exists && !is_new)
        return t.Fail(kResultFilesDiffer, p.target + " exists already and is not the version that this patch adds.");
      break;
    case Operation::kDelete:
      p.up_to_date = !exists;
      if (exists && !is_old)
        return t.Fail(kResultFilesDiffer, p.target + " is not the version that this patch deletes.");
      break;
  }
  return kResultDone;
}

// An existing file to replace or delete must be writable and not in use.
EngineResult CheckReplaceable(Transaction& t, Plan& p, uint32_t attributes) {
  if (attributes & platform::kFileAttributeReadonly)
    return t.Fail(kResultFileFailed, p.target + " is read-only; clear its read-only attribute and try again.");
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
    return t.Fail(kResultFileFailed, p.target + " is in use; close the program that uses it and try again.");
  return t.Fail(kResultFileFailed, p.target + " cannot be replaced" + platform::ErrorSuffix(error) + ".");
}

// A file that opens for writing too is there, is no folder and may be
// replaced: for the usual file of a patch one open tells all that. Any
// other is looked at step by step, to tell why.
EngineResult Examine(Transaction& t, Plan& p) {
  uint32_t error = 0;
  std::unique_ptr<SeamFileReader> file =
      SeamFileReader::Open(p.target, &error, SeamFileReader::Access::kReadAndWrite);
  if (file) return Judge(t, p, file.get());
  platform::FileSystem& files = platform::Files();
  const uint32_t attributes = files.GetFileAttributes(p.target);
  const bool exists = attributes != platform::kInvalidFileAttributes;
  if (!exists) {
    error = platform::GetLastError();
    if (error != platform::kErrorFileNotFound &&
        error != platform::kErrorPathNotFound)
      return t.Fail(kResultFileFailed, p.target + " cannot be examined" + platform::ErrorSuffix(error) + ".");
    return Judge(t, p, nullptr);
  }
  if (attributes & platform::kFileAttributeDirectory)
    return t.Fail(kResultFilesDiffer, p.target + " is a folder, not a file.");
  file = SeamFileReader::Open(p.target, &error);
  if (!file)
    return t.Fail(kResultFileFailed, p.target + " cannot be read" + platform::ErrorSuffix(error) + ".");
  const EngineResult result = Judge(t, p, file.get());
  if (result != kResultDone || p.up_to_date) return result;
  return CheckReplaceable(t, p, attributes);
}

}  // namespace

EngineResult Survey(Transaction& t) {
  EngineResult result = CheckPaths(t);
  if (result != kResultDone) return result;
  if (t.Progress("Checking " + std::to_string(t.plans.size()) + " files in " +
                 t.folder) != kResultDone)
    return kResultAborted;
  for (Plan& p : t.plans) {
    result = Examine(t, p);
    if (result != kResultDone) return result;
  }
  return kResultDone;
}

}  // namespace deltaeng
