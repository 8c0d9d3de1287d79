// The messages of a package's message file, as the checker reads them.
#pragma once

#include <string>

#include "tools/strings/message_source.h"

namespace updatecheck {

// Reads the message table (STR# resource 0) of the message file at |path|
// into |messages|: the columns that the file fills, before updater gives
// the others copies of the default language. False with |problem| set when
// the file is missing, is no resource file or has no table that loads.
bool ReadPackageMessages(const std::string& path,
                         strings_tool::MessageSet* messages,
                         std::string* problem);

}  // namespace updatecheck
