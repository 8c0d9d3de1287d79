// Paths compared as Windows compares them, on their text: made absolute
// against the current folder, "." and ".." resolved, either slash a
// separator, letter case ignored. Links and other names of one folder are
// not seen through.
#pragma once

#include <string>

namespace patchbuild {

// |path| in full: drive, backslashes, no "." or ".." components and no
// separator at the end. A path without a drive is taken from the current
// folder (or, starting with a separator, from its drive's root).
std::string FullPath(const std::string& path);

// Whether |path| is |folder| itself or lies below it.
bool IsSameOrBelow(const std::string& path, const std::string& folder);

}  // namespace patchbuild
