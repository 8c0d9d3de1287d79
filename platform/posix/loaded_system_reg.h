// system.reg files as parsed, kept while the file on disk stays the same: a
// prefix's file runs to megabytes, and every registry call looks at it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/system_reg.h"

namespace platform {

// The file at |path| as parsed now: a registry without keys when there is no
// file, null when it cannot be read or is malformed. The file counts as the
// same while its device, inode, size and time of change are.
std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path);

// Lets |edit| change the file at |path| as parsed now (an edit that fails
// must leave it unchanged) and, when it returns kErrorSuccess, replaces the file with the result (replace_file.h). The
// result then stands for the new file without reading it again, so a run of
// changes costs one writing of the file each and no parsing. Returns the
// edit's error, kErrorRegistryCorrupt for a file that cannot be read or is
// malformed, or the error of replacing the file (errno then says why).
// Callers hold the prefix's lock against other writers.
uint32_t EditSystemReg(const std::string& path,
                       const std::function<uint32_t(SystemReg*)>& edit);

}  // namespace platform
