// The process-wide message table and the lookup of a message by number in
// the current language.
#pragma once

#include <string>

#include "strings/messages/string_table.h"

namespace strings {

// Every message of the program, filled once at start from the message file;
// empty until then, and while it is empty every message is the empty text.
extern StringTable messageTable;

// Message |n| in the current language, with its %%NAME%% tokens replaced by
// the script variables (a token without a variable shows its box and stays).
// The empty text when there is no such message; the table never changes.
std::string MessageText(int n);

// Empties messageTable and makes language 1 current again, as at program
// start; for tests that need a clean start.
void ResetMessages();

}  // namespace strings
