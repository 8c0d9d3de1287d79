/*
 * Translates between language names and codes with one table, searched from the top in both
 * directions. SetLanguageFromName stores its result in the process-wide currentLanguage.
 */
#include "strings/messages/language.h"

#include <cstring>

namespace strings {

LanguageCode currentLanguage = kDefaultLanguage;

namespace {

struct NamedLanguage {
  const char* name;
  LanguageCode code;
};

// In the order in which a name is compared with them.
constexpr NamedLanguage kNamedLanguages[] = {
    {"DUTCH", 7},
    {"FRENCH", 3},
    {"GERMAN", 4},
    {"ITALIAN", 5},
    {"JAPANESE", 15},
    {"KOREAN", 20},
    {"POLISH", 16},
    {"PORTUGUESE", 14},
    {"SPANISH", 6},
    {"SWEDISH", 9},
    {"THAI", 19},
    {"SIMPLIFIEDCHINESE", 17},
    {"TRADITIONALCHINESE", kTraditionalChinese},
    {"UKENGLISH", kUkEnglish},
    {"FINNISH", 11},
    {"NORWEGIAN", 10},
    {"DANISH", 8},
};

}  // namespace

void SetLanguageFromName(std::string name) {
  // Comparing a std::string covers its full length, so anything from the first NUL on must go:
  // "FRENCH\0X" becomes "FRENCH".
  name.resize(std::strlen(name.c_str()));
  for (char& c : name) {
    // Bytes outside a to z stay as they are, whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // An unknown name thus selects 1 instead of keeping the previous language.
  LanguageCode code = kDefaultLanguage;
  for (const NamedLanguage& language : kNamedLanguages) {
    if (name == language.name) {
      code = language.code;
      break;
    }
  }
  currentLanguage = code;
}

const char* LanguageName(LanguageCode code) {
  for (const NamedLanguage& language : kNamedLanguages) {
    if (language.code == code) return language.name;
  }
  return nullptr;
}

}  // namespace strings
