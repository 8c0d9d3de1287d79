// Names against the wildcard patterns of a folder search, as Windows
// matches them: "*" stands for any run of characters, "?" for exactly one,
// letters match without regard to case (ansi_names.h), and a pattern ending in ".*" also
// matches a name without a dot when the part before ".*" matches the whole
// name (so "*.*" matches every name).
#pragma once

#include <string>

namespace platform {

bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace platform
