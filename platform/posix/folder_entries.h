// The names in a Linux folder.
#pragma once

#include <string>
#include <vector>

namespace platform {

// All names in |folder|, "." and ".." included, in the order the file
// system gives them. False, with errno set, when the folder cannot be read.
bool ReadFolder(const std::string& folder, std::vector<std::string>* names);

}  // namespace platform
