// The paths of patch entries: which are safe to use below an install
// folder, and how they name files there.
#pragma once

#include <string>

namespace deltaeng {

// Empty when |path| stays inside the install folder (FORMAT.md: relative,
// no drive, no `..`, no name that Windows would shorten into one); else
// the reason, for the user.
std::string UnsafePathReason(const std::string& path);

// The same text for every spelling of one file: separators as backslash,
// ASCII letters in lower case.
std::string PathKey(const std::string& path);

// |path| below |folder|, with backslash separators.
std::string InstallPath(const std::string& folder, const std::string& path);

}  // namespace deltaeng
