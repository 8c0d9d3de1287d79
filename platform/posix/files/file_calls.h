// What the stand-in's file calls share: a Windows path mapped (or the call
// failed), the status of a mapped path, read-only as the absence of every
// write permission bit, and the Win32 error of a failed system call on a
// path.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/posix/files/wine_paths.h"

namespace platform {

// No write permission bit at all: a process running as root passes every
// permission check of the kernel, so the calls check this themselves.
bool IsReadOnly(const struct stat& status);
// DIRECTORY or ARCHIVE, with READONLY when IsReadOnly.
uint32_t AttributesOf(const struct stat& status);

// stat, or lstat for a link whose target is missing.
bool StatusOf(const std::string& path, struct stat* status);

enum class Links { kFollow, kKeep };

// stat (kFollow) or lstat (kKeep) of a mapped path, taken from what the
// mapping saw when that tells it: a path that is missing, or one that
// exists and, to be followed, is no link.
bool StatusOf(const MappedPath& mapped, Links links, struct stat* status);

// StatusOf for a mapped path: stat, or lstat for a link whose target is
// missing.
bool StatusOf(const MappedPath& mapped, struct stat* status);

// The stamp of the mapped path's folder, when the mapping took it.
const FolderStamp* FolderStampOf(const MappedPath& mapped);

// fsync of a folder: 0 or the errno.
int SyncFolder(const std::string& linux_folder);

// MapWindowsPath, setting the last error when it fails.
bool Map(const std::string& path, MappedPath* mapped);

// Map for a call that takes an existing folder: fails as FailOnPath does
// when |path| is missing, and with kErrorDirectory when it is no folder.
bool MapFolder(const std::string& path, MappedPath* mapped);

// The error of a failed call on |mapped|: a missing entry is "file not
// found" in an existing folder and "path not found" otherwise.
bool FailOnPath(int error, const MappedPath& mapped);

// SetLastError(kErrorSuccess); returns true.
bool Succeed();

}  // namespace platform
