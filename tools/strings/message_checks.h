// Checks of a whole message set before it is built: texts that the updater
// would show empty, and translations whose % sequences differ from the
// ENGLISH text's (message 5's path goes where its %s stands).
#pragma once

#include <string>
#include <vector>

#include "tools/strings/message_source.h"

namespace strings_tool {

// "file:line: ..." for each run of messages that a language lacks (the
// line of the first one's number in the source), and "file: ..." for a
// missing ENGLISH, whose texts languages without texts show. With
// |language| 0 every language is checked (the table of every language);
// otherwise that one alone (the table of one language).
std::vector<std::string> MissingTexts(const std::string& file_name,
                                      const MessageSet& messages,
                                      strings::LanguageCode language);

// The % sequences of |text| in order ("%s", "%-5.2ld"); "%%" is none.
std::vector<std::string> PercentSequences(const std::string& text);

// "file:line: ..." for each text whose % sequences differ from those of
// the ENGLISH text of its message.
std::vector<std::string> PercentMismatches(const std::string& file_name,
                                           const MessageSet& messages);

}  // namespace strings_tool
