// The files of a folder tree, read through the platform seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace patchbuild {

// Paths of every file below |folder|, relative to it, backslash-separated,
// in the order of the folder search. False with |error| set when a folder
// cannot be read.
bool ListFiles(const std::string& folder, std::vector<std::string>* files,
               std::string* error);

// The whole contents of |path|.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes,
                   std::string* error);

}  // namespace patchbuild
