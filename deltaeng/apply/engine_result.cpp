#include "deltaeng/apply/engine_result.h"

#include "platform/win32_values.h"

namespace deltaeng {

EngineResult FileFailure(uint32_t error) {
  switch (error) {
    case platform::kErrorSharingViolation:
      return kResultFileInUse;
    case platform::kErrorDiskFull:
      return kResultNoRoom;
    default:
      return kResultFileFailed;
  }
}

}  // namespace deltaeng
