// Whether a Wine server holds a prefix. A running server keeps the prefix's
// registry in memory and writes it back over system.reg, so a change made to
// the file meanwhile would be lost.
#pragma once

#include <string>

namespace platform {

// True when a Wine server of this user runs for the prefix folder. The
// server works in a folder named server-<device>-<inode> (the prefix
// folder's, in hex), below /tmp/.wine-<uid>, or, in Debian's build of Wine,
// below the folder of $TMPDIR (or /tmp) whose name the file "wineserver" in
// the prefix holds; it keeps a write lock on the file "lock" there while it
// runs.
bool WineServerRunning(const std::string& prefix_folder);

}  // namespace platform
