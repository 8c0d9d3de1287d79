// The strings source: the plain text from which a message file is built and
// into which one is dumped. Its form, line by line:
//
//   # a note for whoever edits the file; not stored
//   [1]                          starts message 1; then 2, 3 and so on
//   comment = "..."              stored with each text of this message that
//                                follows, until the next comment line
//   FRENCH = "..."               the text of message 1 in French
//            "..."               a text (or comment) continued on the next line
//
// Blank lines are ignored. Language names are those of the language table,
// in any case (ENGLISH, UKENGLISH, FRENCH, ..., or LANGUAGE<code>). Texts
// are bytes in the code page of their language, kept as written, with the
// escapes \" \\ \n \r \t and \xHH. A language has a text for every message
// up to its last one; it may stop before the others do.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "strings/messages/language.h"

namespace strings_tool {

struct MessageEntry {
  std::string text;
  std::string comment;
};

// The messages of every language: |languages[code]| (code 1 to 20; 0 is not
// used) holds message 1 first.
struct MessageSet {
  std::array<std::vector<MessageEntry>, strings::kLanguageCount + 1> languages;

  // The number of the last message of any language.
  int MessageCount() const;
};

// Reads |source|, the content of the file |file_name|. On failure |error|
// holds "file:line: message", the line and a caret under the place.
// |warnings| receives "file: message" for languages that stop before the
// last message.
bool ParseMessageSource(const std::string& file_name, const std::string& source,
                        MessageSet* messages, std::string* error,
                        std::vector<std::string>* warnings);

// The source of |messages|, headed by the note lines |heading| (each
// without its "#"). Parsing it gives |messages| again.
std::string WriteMessageSource(const MessageSet& messages,
                               const std::vector<std::string>& heading);

}  // namespace strings_tool
