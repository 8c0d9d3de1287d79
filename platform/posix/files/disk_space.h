// The stand-in's GetDiskFreeSpaceEx: statvfs of the folder's file system.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

bool DiskFreeSpace(const std::string& path, uint64_t* free_to_caller, uint64_t* total,
                   uint64_t* total_free);

}  // namespace platform
