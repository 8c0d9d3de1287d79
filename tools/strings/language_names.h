// Language names as the strings source writes them: the names of the
// language table ("FRENCH"), ENGLISH for the default language, and
// LANGUAGE<code> for every code (LANGUAGE12 and LANGUAGE13 have no other).
#pragma once

#include <string>

#include "strings/messages/language.h"

namespace strings_tool {

// The name under which |code| (1 to 20) is written.
std::string SourceLanguageName(strings::LanguageCode code);

// The code of |name|, compared without regard to the case of ASCII letters;
// ENGLISH and USENGLISH name the default language. 0 when it names none.
strings::LanguageCode LanguageFromSourceName(const std::string& name);

}  // namespace strings_tool
