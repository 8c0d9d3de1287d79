#include "platform/file_system.h"

#include "platform/last_error.h"

namespace platform {

bool FileSystem::DeleteFiles(const std::vector<std::string>& paths,
                             std::vector<uint32_t>* errors) {
  errors->assign(paths.size(), kErrorSuccess);
  bool all = true;
  uint32_t first = kErrorSuccess;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (DeleteFile(paths[i])) continue;
    (*errors)[i] = GetLastError();
    if (all) first = (*errors)[i];
    all = false;
  }
  SetLastError(first);
  return all;
}

}  // namespace platform
