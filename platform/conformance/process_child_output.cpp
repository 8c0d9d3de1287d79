/*
 * Passes a child's record to the test through the platform's own file backend, then takes the exit
 * code from the environment.
 */
#include "platform/conformance/process_child_output.h"

#include <cstdlib>

#include "platform/backend.h"

namespace platform {

int WriteChildOutput(const std::string& record) {
  const char* output = std::getenv(kChildOutputVariable);
  if (output == nullptr) return 99;
  FileSystem& files = BackendFiles();
  const Handle file = files.CreateFile(output, kGenericWrite, 0, kCreateAlways,
                                       kFileAttributeNormal);
  if (file == kInvalidHandle) return 99;
  uint32_t written = 0;
  const bool wrote =
      files.WriteFile(file, record.data(), static_cast<uint32_t>(record.size()),
                      &written) &&
      written == record.size();
  // CloseHandle stands first so that short-circuiting cannot skip it after a failed or short
  // write; a failing close also gives 99.
  if (!files.CloseHandle(file) || !wrote) return 99;
  const char* code = std::getenv(kChildExitVariable);
  return code != nullptr ? std::atoi(code) : 0;
}

}  // namespace platform
