// The data of a message table resource (STR#) made from a message set, and
// the message set that a table resource holds.
#pragma once

#include <cstdint>
#include <string>

#include "tools/strings/message_source.h"

namespace strings_tool {

// The forms of STR# data that can be written.
enum class StrForm {
  kLanguages,     // -3: every language, texts with their comments
  kWithComments,  // -2: one language, texts with their comments
  kList,          // -1: one language, texts only
};

// Little-endian STR# data of |messages| in |form|; the one-language forms
// take the texts of |language|. False when more texts than a table holds
// are given, with the reason in |error|.
bool EncodeStrTable(const MessageSet& messages, StrForm form,
                    strings::LanguageCode language, std::string* data,
                    std::string* error);

// The messages of STR# data in machine order (after the table's byte-order
// conversion), as the updater reads them: the columns that the data fills,
// before any language is given copies of the default one.
MessageSet DecodeStrTable(std::string data);

// Whether STR# data in machine order is of a form of one language (a list
// of texts, with or without comments, or counted texts), and whether of
// the one with comments.
bool HoldsOneLanguage(const std::string& data);
bool HoldsComments(const std::string& data);

}  // namespace strings_tool
