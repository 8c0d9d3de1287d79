// One run of one or more patches over an install folder (patch_applier.h):
// the plan of every entry, and what its steps share. Each step is in a
// file of its own: survey.h, new_files.h, disk_room.h, commit.h,
// run_report.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/patch_input.h"
#include "deltaeng/format/journal.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// One entry of the patch on its way through the steps.
struct Plan {
  const OpenedPatch* patch = nullptr;  // the patch of the entry
  const PatchEntry* entry = nullptr;  // of |choices|: the one that fits the file
  std::vector<const PatchEntry*> choices;  // the patch's entries of the file,
                                           // one for each old version
  std::string target;          // the file in the install folder
  bool up_to_date = false;
  std::string mismatch;        // why the file is neither version; empty
                               // when it is one of them
  bool at_restart = false;     // in use: replaced at the next start
  std::string temp;            // the new version, built next to the target
  std::string backup;          // the old version, kept next to the target
  bool built = false;          // |temp| was made
  bool backed_up = false;      // |backup| holds the old version
  bool backup_copied = false;  // |backup| is a copy, not a second name
  bool placed = false;         // the new version took the target's name, or
                               // the deleted file went to |backup|
};

struct Transaction {
  // The plans are made by the survey (survey.h).
  Transaction(const std::vector<OpenedPatch>& patches, const std::string& folder,
              Dialogue& dialogue);

  // ShowFailure and ShowFileFailure (failure.h) on the run's dialogue.
  EngineResult Fail(EngineResult result, const std::string& text);
  EngineResult FailFile(const std::string& what, uint32_t error);
  EngineResult Progress(const std::string& text);

  // The number of entries whose file is not up to date.
  size_t Pending() const;

  const std::vector<OpenedPatch>& patches;
  const std::string folder;
  Dialogue& dialogue;
  bool check_only = false;  // the survey goes past files that do not match
  // For a check while a stopped run waits: the versions that its recovery
  // will leave, by the PathKey of the file's path in the folder.
  std::map<std::string, FileVersion> after_recovery;
  std::vector<Plan> plans;
  std::vector<std::string> created_folders;  // made for new files, in order
  bool journal_written = false;
};

}  // namespace deltaeng
