#include "deltaeng/apply/replace_at_restart.h"

#include "platform/last_error.h"
#include "platform/win32_values.h"

namespace deltaeng {

bool CanReplaceAtRestart() { return false; }

bool ReplaceAtRestart(const std::string&, const std::string&) {
  platform::SetLastError(platform::kErrorInvalidFunction);
  return false;
}

}  // namespace deltaeng
