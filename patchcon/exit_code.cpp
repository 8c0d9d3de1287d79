#include "patchcon/exit_code.h"

#include <string>

#include "platform/win32_values.h"

namespace patchcon {
namespace {

constexpr int32_t kEngineDone = 0;
constexpr int32_t kEngineFileFailed = 7;

int32_t fileFailure = kEngineFileFailed;
bool rebootNotice = false;

// The engine's error texts say "Error: ", then the file and why it failed:
// in its own words for a file in use or read-only, or with the system's
// error number.
int32_t FileFailureOf(const std::string& text) {
  if (text.compare(0, 7, "Error: ") != 0) return kEngineFileFailed;
  const auto has = [&](const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  const auto error = [](uint32_t number) {
    return "(error " + std::to_string(number) + ")";
  };
  if (has(" is in use") || has(error(platform::kErrorSharingViolation)))
    return kExitFileInUse;
  if (has(" is read-only")) return kExitFileReadOnly;
  if (has(error(platform::kErrorDiskFull))) return kExitDiskFull;
  return kEngineFileFailed;
}

}  // namespace

// The first failure told is the one that ended the patch.
void NoteEngineText(const char* text) {
  if (fileFailure == kEngineFileFailed) fileFailure = FileFailureOf(text);
}

void NoteRebootNotice() { rebootNotice = true; }

int32_t ExitCodeFor(int32_t result) {
  if (result == kEngineFileFailed) return fileFailure;
  if (result == kEngineDone && rebootNotice) return kExitDoneAtRestart;
  return result;
}

void ResetNotes() {
  fileFailure = kEngineFileFailed;
  rebootNotice = false;
}

}  // namespace patchcon
