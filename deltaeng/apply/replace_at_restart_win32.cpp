#include "deltaeng/apply/replace_at_restart.h"

#include "platform/file_system.h"
#include "platform/win32_values.h"

namespace deltaeng {

bool CanReplaceAtRestart() { return true; }

bool ReplaceAtRestart(const std::string& from, const std::string& to) {
  platform::FileSystem& files = platform::Files();
  return files.LookUpMoveFileEx() &&
         files.MoveFileEx(from, to,
                          platform::kMoveFileReplaceExisting |
                              platform::kMoveFileDelayUntilReboot);
}

}  // namespace deltaeng
