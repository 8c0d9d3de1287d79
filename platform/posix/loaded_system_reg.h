// system.reg files as parsed, kept while the file on disk stays the same: a
// prefix's file runs to megabytes, and every registry call looks at it.
#pragma once

#include <memory>
#include <string>

#include "platform/posix/system_reg.h"

namespace platform {

// The file at |path| as parsed now: a registry without keys when there is no
// file, null when it cannot be read or is malformed. The file counts as the
// same while its device, inode, size and time of change are.
std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path);

}  // namespace platform
