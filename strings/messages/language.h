// The languages of the messages: a small code from 1 to 20, and the one code
// current in the process.
#pragma once

#include <cstdint>
#include <string>

namespace strings {

// 1 to 20; code c selects column c - 1 of a StringTable. 1 is US English,
// the default language.
using LanguageCode = int32_t;

constexpr LanguageCode kDefaultLanguage = 1;
constexpr LanguageCode kUkEnglish = 2;
constexpr LanguageCode kTraditionalChinese = 18;
constexpr int kLanguageCount = 20;

// The language of every message fetched from now on; 1 at program start.
extern LanguageCode currentLanguage;

// Makes current the code of |name|, compared up to its first NUL without
// regard to the case of ASCII letters ("FRENCH", "UKENGLISH", ...); a name
// that is not one of the language names gives 1.
void SetLanguageFromName(std::string name);

// The name by which SetLanguageFromName selects |code| ("FRENCH"), or null
// for the codes that no name selects (1, 12, 13 and those out of range).
const char* LanguageName(LanguageCode code);

}  // namespace strings
