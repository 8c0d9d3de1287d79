#include "updater/patch_outcome.h"

#include "updater/ascii_lower.h"
#include "updater/message_numbers.h"

namespace updater {
namespace {

// patchcon's exit codes (patchcon --help); a Linux parent sees only the
// low byte of each, so -3 arrives there as 253.
constexpr int32_t kPatchUnreadable = 2;
constexpr int32_t kPatchDamaged = 3;
constexpr int32_t kNoInstallFolder = 4;
constexpr int32_t kOtherVersion = 5;
constexpr int32_t kUnsafePath = 6;
constexpr int32_t kFileFailed = 7;
constexpr int32_t kEndedAtQuestion = 8;
constexpr int32_t kInUse = 71;
constexpr int32_t kReadOnly = 72;
constexpr int32_t kDiskFull = 73;
constexpr int32_t kUserAbort = -3;
constexpr int32_t kDoneAtRestart = 3010;

bool Is(uint32_t exit_code, int32_t code) {
  const uint32_t full = static_cast<uint32_t>(code);
  return exit_code == full || exit_code == (full & 0xFF);
}

}  // namespace

bool IsPatchProgram(const std::string& name) {
  const std::string lower =
      AsciiLower(name.substr(name.find_last_of("\\/") + 1));
  return lower == "patchcon" || lower == "patchcon.exe" ||
         lower == "patchcon.com";
}

bool PatchNeedsRestart(uint32_t exit_code) {
  return Is(exit_code, kDoneAtRestart);
}

int PatchFailureMessage(uint32_t exit_code) {
  const struct {
    int32_t code;
    int message;
  } kReasons[] = {
      {kPatchUnreadable, kPatchDamagedMessage},
      {kPatchDamaged, kPatchDamagedMessage},
      {kUnsafePath, kPatchDamagedMessage},
      {kNoInstallFolder, kNotFoundMessage},
      {kOtherVersion, kPatchOtherVersionMessage},
      {kFileFailed, kCannotWriteMessage},
      {kInUse, kPatchInUseMessage},
      {kReadOnly, kPatchReadOnlyMessage},
      {kDiskFull, kPatchDiskFullMessage},
      {kEndedAtQuestion, kPatchStoppedMessage},
      {kUserAbort, kPatchStoppedMessage},
  };
  for (const auto& reason : kReasons) {
    if (Is(exit_code, reason.code)) return reason.message;
  }
  return kProgramFailedFormat;
}

}  // namespace updater
