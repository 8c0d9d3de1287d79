// The engine's results, as FORMAT.md lists them.
#pragma once

#include <cstdint>

namespace deltaeng {

enum EngineResult : int32_t {
  kResultDone = 0,
  kResultBadCommand = 1,
  kResultPatchUnreadable = 2,
  kResultPatchDamaged = 3,
  kResultNoFolder = 4,
  kResultFilesDiffer = 5,
  kResultUnsafePath = 6,
  kResultFileFailed = 7,  // for a reason other than the three below
  kResultAborted = 8,
  kResultFileInUse = 71,     // a file, or the game by another run's lock
  kResultFileReadOnly = 72,
  kResultNoRoom = 73,        // too little room for the run, or the disk full
  // Done, but files in use get their new version when Windows starts next
  // (the system's own number for a success that needs a restart).
  kResultDoneAtRestart = 3010,
};

// The result for a file call that failed with the system's |error|: in use
// or no room on the disk where the error says so, else kResultFileFailed.
EngineResult FileFailure(uint32_t error);

}  // namespace deltaeng
