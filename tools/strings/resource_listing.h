// Opening a file as a resource file for reading, saying why it is not one,
// and listing its resources.
#pragma once

#include <string>

#include "strings/iff/iff_file.h"

namespace strings_tool {

enum class OpenOutcome { kOpen, kNotResourceFile, kCannotRead };

// Opens |path| read-only in |file|. Otherwise |problem| says why:
// "cannot open PATH: REASON (error N)", or "PATH is not a resource file: REASON".
OpenOutcome OpenForReading(const std::string& path, strings::IffFile* file,
                           std::string* problem);

// The resources of the open |file|: a heading, then one line per resource
// (type, id, variant, flags as in the file, offset, size with the header,
// name), then the number of resources and of free bytes. A resource that
// does not load shows the reader's code in place of its size.
std::string ListResources(strings::IffFile* file);

}  // namespace strings_tool
