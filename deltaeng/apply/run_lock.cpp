#include "deltaeng/apply/run_lock.h"

#include <chrono>
#include <thread>

#include "deltaeng/apply/failure.h"
#include "deltaeng/apply/install_files.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// A second updater started with the first waits for the first to end, if
// that comes soon; a run of a large game takes longer, and the user is
// told instead of being kept waiting without a word.
constexpr auto kPatience = std::chrono::seconds(3);
constexpr auto kRetry = std::chrono::milliseconds(100);

}  // namespace

RunLock::~RunLock() {
  if (lock_ != platform::kInvalidHandle) platform::Files().CloseHandle(lock_);
}

EngineResult RunLock::Take(const std::string& folder, Dialogue& dialogue) {
  const std::string path = FolderEntryPath(folder, kLockName);
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    lock_ = platform::Files().CreateLockFile(path);
    if (lock_ != platform::kInvalidHandle) return kResultDone;
    const uint32_t error = platform::GetLastError();
    if (error != platform::kErrorSharingViolation)
      return ShowFileFailure(dialogue, "the lock " + path + " cannot be made", error);
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(kRetry);
  }
  dialogue.Show(kError, "Error: the game in " + folder +
                            " is in use by another patch run, which holds its lock " + path +
                            "; wait until that run has ended, then try again. Nothing was "
                            "changed.\n");
  return kResultFileInUse;
}

}  // namespace deltaeng
