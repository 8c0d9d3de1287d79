// Writing a message file: a resource file that holds one message table.
#pragma once

#include <string>

#include "strings/messages/language.h"

namespace strings_tool {

// The name of the message table resource.
constexpr char kMessageTableName[] = "Update messages";

// The name of a table of the one language |language| ("Update messages
// (FRENCH)"), which its data does not record, or kMessageTableName for 0,
// a table of every language.
std::string MessageTableName(strings::LanguageCode language);

// The language that a table's resource name records; 0 when it names none.
strings::LanguageCode LanguageOfTableName(const std::string& name);

// Replaces |path| with a resource file holding the little-endian STR# data
// |data| as the message table (id 0) named |name|. The file is made beside
// |path| and renamed over it once whole: on failure |path| is as it was, no
// new file stays, and |error| says what failed.
bool WriteMessageFile(const std::string& path, const std::string& data,
                      const std::string& name, std::string* error);

}  // namespace strings_tool
