// Windows paths on Linux, by the conventions of Wine prefixes, so that a
// real prefix can be used as it is:
// - the drives are those of the prefix (wine_drives.h);
// - "\\?\unix\..." names a Linux path directly, as Wine writes a folder
//   that no drive holds;
// - a path without a drive is relative to the current folder, "\x" to the
//   root of the current folder's drive, "X:x" to the current folder when it
//   is on X: and to the root of X: otherwise;
// - backslash and slash both separate components; "." and ".." are resolved
//   on the text, as Windows does, never above a drive's root; a folder
//   name's last period and the periods and blanks at the end of the path
//   are dropped, as Windows does;
// - a component that does not exist as written stands for the one entry of
//   its folder whose name differs from it only in letter case, when there is
//   exactly one;
// - Windows paths are ANSI text, names on disk UTF-8 (ansi_names.h).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/wine_drives.h"

namespace platform {

// The Windows form of the absolute Linux path |linux_path|: the drive whose
// folder holds it most closely (the lower letter on a tie) followed by the
// rest with backslashes, or "\\?\unix" followed by the path when no drive
// holds it. Links in |linux_path| are resolved first.
std::string WindowsFormOf(const std::string& linux_path);
// The same for a path whose links are resolved already (as realpath gives).
std::string WindowsFormOfRealPath(const std::string& real_path);

// The process's current folder in Windows form; false with a Win32 error in
// *error when the system cannot tell it.
bool WindowsCurrentDirectory(std::string* windows_path, uint32_t* error);

// A Windows path mapped to Linux.
struct MappedPath {
  std::string linux_path;     // absolute
  std::string as_written;     // linux_path with its last name as written
  bool parent_found = false;  // the folder holding the last component exists
  bool is_root = false;       // the path names the root of a drive
  // What the mapping saw of linux_path: its lstat status when it exists
  // (found), or that it does not exist (missing); neither when it did not
  // look at the path itself.
  bool found = false;
  bool missing = false;
  struct stat status = {};
  // The stamp of the folder holding the last component, when the mapping
  // looked at that folder.
  bool folder_stamped = false;
  FolderStamp folder_stamp;
};

// Maps |windows_path| to the Linux path it names. The last component is
// kept as written when no entry matches it, so that a path to be created
// maps to where it will be made. False with a Win32 error in *error for an
// empty path, an unknown drive or a network path (kErrorPathNotFound), or a
// component holding one of < > : " | ? * or a control character
// (kErrorInvalidName).
bool MapWindowsPath(const std::string& windows_path, MappedPath* mapped,
                    uint32_t* error);

}  // namespace platform
