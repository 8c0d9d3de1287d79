#include "deltaeng/apply/patch_applier.h"

#include "deltaeng/apply/commit.h"
#include "deltaeng/apply/new_files.h"
#include "deltaeng/apply/recovery.h"
#include "deltaeng/apply/run_report.h"
#include "deltaeng/apply/survey.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {
namespace {

EngineResult Run(Transaction& t, bool check_only) {
  EngineResult result = Survey(t);
  if (result != kResultDone) return result;
  if (check_only) return ReportCheck(t);
  if (t.Pending() == 0) return ReportNothingToDo(t);
  result = NameHelpers(t);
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
  Transaction transaction(table, patch, folder, dialogue);
  return Run(transaction, check_only);
}

}  // namespace deltaeng
