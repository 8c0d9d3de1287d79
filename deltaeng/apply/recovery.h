// Finishing a run that was stopped before its end (a kill, a crash, a
// power loss), from the journal it left in the install folder: forward
// when the new version of every file is complete and verified by its
// hash, else back to the old versions. Either way every helper file of
// the run and the journal are removed, and the user is told in one text
// what was done.
#pragma once

#include <map>
#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/format/journal.h"

namespace deltaeng {

// kResultDone also when |folder| holds no journal. A file that is neither
// version of the journal, or a step that fails, ends with a failure and
// keeps the journal for the next run.
EngineResult FinishInterruptedRun(const std::string& folder, Dialogue& dialogue);

// For a check: tells what the next run's recovery will do, and sets
// *after_recovery to the version that it will leave of each file of the
// journal, by the PathKey of the file's path in |folder|; changes nothing.
// Fails as the recovery would.
EngineResult PreviewInterruptedRun(const std::string& folder, Dialogue& dialogue,
                                   std::map<std::string, FileVersion>* after_recovery);

}  // namespace deltaeng
