// Writing a message file: a resource file that holds one message table.
#pragma once

#include <string>

namespace strings_tool {

// The name of the message table resource.
constexpr char kMessageTableName[] = "Update messages";

// Replaces |path| with a resource file holding the little-endian STR# data
// |data| as the message table (id 0). The file is made beside |path| and
// renamed over it once whole: on failure |path| is as it was, no new file
// stays, and |error| says what failed.
bool WriteMessageFile(const std::string& path, const std::string& data,
                      std::string* error);

}  // namespace strings_tool
