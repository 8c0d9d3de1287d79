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
// in any case (ENGLISH, UKENGLISH, FRENCH, ..., or LANGUAGE<code>). A
// source is UTF-8 (a byte-order mark at its start is skipped), and each
// text and comment is converted to the code page of its language
// (text_encoding.h); a raw source holds the bytes of the code pages as
// they are. Both have the escapes \" \\ \n \r \t and \xHH, where \xHH is
// the byte HH of the code page. A language should have a text for every
// message; one that it lacks (before a later text, or after its last) is
// empty in the file, which message_checks.h reports.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "strings/messages/language.h"

namespace strings_tool {

struct MessageEntry {
  std::string text;
  std::string comment;
  int line = 0;  // of the text in its source; 0 when read from a file
  // A gap: the source gives this message no text in the language, though
  // it gives a later one. The text is empty, and the updater shows it so.
  bool missing = false;
};

enum class SourceEncoding {
  kUtf8,  // texts converted to their languages' code pages
  kRaw,   // texts kept as the bytes written
};

// The messages of every language: |languages[code]| (code 1 to 20; 0 is not
// used) holds message 1 first.
struct MessageSet {
  std::array<std::vector<MessageEntry>, strings::kLanguageCount + 1> languages;
  // The line of each message's number ([n], message 1 first) in its
  // source; empty when read from a file.
  std::vector<int> message_lines;

  // The number of the last message of any language.
  int MessageCount() const;
};

// Reads |source|, the content of the file |file_name|. On failure |error|
// holds "file:line: message" ("file:line:column: message" for a character
// that cannot be converted), the line and a caret under the place.
bool ParseMessageSource(const std::string& file_name, const std::string& source,
                        SourceEncoding encoding, MessageSet* messages,
                        std::string* error);

// The source of |messages|, headed by the note lines |heading| (each
// without its "#"). Texts that have no UTF-8 form in a UTF-8 source are
// written with escapes. Parsing it with |encoding| gives |messages| again.
std::string WriteMessageSource(const MessageSet& messages,
                               const std::vector<std::string>& heading,
                               SourceEncoding encoding);

}  // namespace strings_tool
