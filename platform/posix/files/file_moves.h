// Copies, moves and hard links of files between Windows paths: the
// FileSystem calls CopyFile, MoveFile(Ex) and CreateHardLink, with Win32's
// checks and errors where Linux differs.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// CopyFileA. The copy is written beside the target and renamed onto it
// (file_copy.h), so that a failed copy leaves the target as it was.
bool CopyWindowsFile(const std::string& from, const std::string& to,
                     bool fail_if_exists);
// MoveFileExA with |flags| (MoveFileA is kMoveFileCopyAllowed).
bool MoveWindowsFile(const std::string& from, const std::string& to,
                     uint32_t flags);
// CreateHardLinkA: |path| becomes a second name of the file |existing|.
bool LinkWindowsFile(const std::string& path, const std::string& existing);

}  // namespace platform
