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
  kResultFileFailed = 7,
  kResultAborted = 8,
};

}  // namespace deltaeng
