// What a run tells the user about its files: the check's findings, the
// file lines, and the summary at its end.
#pragma once

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {

// After a check: what would become of each file; nothing was changed.
EngineResult ReportCheck(const Transaction& t);

// When every file is up to date already: its file lines and the summary.
EngineResult ReportNothingToDo(const Transaction& t);

// The file line of every file, once the files are in place.
EngineResult SendFileLines(const Transaction& t);

// The summary of a run that succeeded, after the reboot notice when a file
// is replaced at the next start (then the result is kResultDoneAtRestart).
EngineResult ReportDone(const Transaction& t);

}  // namespace deltaeng
