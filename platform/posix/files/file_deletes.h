// Deletes of files at Windows paths: the FileSystem calls DeleteFile and
// DeleteFiles, with Win32's checks and errors where Linux differs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// DeleteFileA: a folder or a read-only file is refused (kErrorAccessDenied),
// and so is a running program's file, as Windows refuses it.
bool DeleteWindowsFile(const std::string& path);
// DeleteWindowsFile on each of |paths|, the unlinks several at a time;
// (*errors)[i] is kErrorSuccess or the error of paths[i].
bool DeleteWindowsFiles(const std::vector<std::string>& paths,
                        std::vector<uint32_t>* errors);

}  // namespace platform
