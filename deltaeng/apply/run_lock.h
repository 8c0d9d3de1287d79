// One run at a time in an install folder: a run holds the lock file
// DELTAENG.~lock in the folder from before it looks for a stopped run's
// journal until its own journal is gone, so that no run takes the journal
// of a run that is still going for one that was stopped.
#pragma once

#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "platform/win32_values.h"

namespace deltaeng {

// The lock file's name in the install folder.
constexpr char kLockName[] = "DELTAENG.~lock";

class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock of |folder|. While another run holds it, tries again
  // for a few seconds, then refuses with kResultFileInUse and says why.
  EngineResult Take(const std::string& folder, Dialogue& dialogue);

 private:
  platform::Handle lock_ = platform::kInvalidHandle;
};

}  // namespace deltaeng
