#include "deltaeng/apply/patch_applier.h"

#include <new>

#include "deltaeng/apply/commit.h"
#include "deltaeng/apply/disk_room.h"
#include "deltaeng/apply/new_files.h"
#include "deltaeng/apply/recovery.h"
#include "deltaeng/apply/run_lock.h"
#include "deltaeng/apply/run_report.h"
#include "deltaeng/apply/survey.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {
namespace {

EngineResult Run(Transaction& t) {
  EngineResult result = Survey(t);
  if (result != kResultDone) return result;
  if (t.check_only) return ReportCheck(t);
  if (t.Pending() == 0) return ReportNothingToDo(t);
  result = NameHelpers(t);
  if (result == kResultDone) result = CheckRoom(t);
  if (result == kResultDone) result = StartJournal(t);
  if (result != kResultDone) return result;
  result = BuildNewFiles(t);
  if (result == kResultDone) result = Commit(t);
  if (result == kResultDone) result = SendFileLines(t);
  if (result != kResultDone) {
    Undo(t);
    return result;
  }
  RemoveBackups(t);
  return ReportDone(t);
}

}  // namespace

EngineResult ApplyPatches(const std::vector<OpenedPatch>& patches,
                          const std::string& folder, bool check_only,
                          Dialogue& dialogue) {
  RunLock lock;
  EngineResult result = lock.Take(folder, dialogue);
  if (result != kResultDone) return result;
  Transaction transaction(patches, folder, dialogue);
  transaction.check_only = check_only;
  try {
    result = check_only ? PreviewInterruptedRun(folder, dialogue, &transaction.after_recovery)
                        : FinishInterruptedRun(folder, dialogue);
    if (result != kResultDone) return result;
    return Run(transaction);
  } catch (const std::bad_alloc&) {
    // The step that ran out has given its buffers back: as a rule enough
    // to undo what the run did. Should the undo run out too, the journal
    // stays for the next run.
    Undo(transaction);
    return transaction.Fail(kResultFileFailed, std::string("there is not enough memory to ") +
                                                   (check_only ? "check" : "apply") +
                                                   " the patch.");
  }
}

}  // namespace deltaeng
