/*
 * Translates between language codes and the names a strings source uses. Both directions treat the
 * default language apart from the table and know the numbered form.
 */
#include "tools/strings/language_names.h"

namespace strings_tool {

namespace {

constexpr char kNumberedPrefix[] = "LANGUAGE";

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string SourceLanguageName(strings::LanguageCode code) {
  if (code == strings::kDefaultLanguage) return "ENGLISH";
  if (const char* name = strings::LanguageName(code)) return name;
  return kNumberedPrefix + std::to_string(code);
}

strings::LanguageCode LanguageFromSourceName(const std::string& name) {
  const std::string upper = UpperCase(name);
  if (upper == "ENGLISH" || upper == "USENGLISH") {
    return strings::kDefaultLanguage;
  }
  // Both forms are tried for each code, so LANGUAGE3 is taken as well as FRENCH. The number must
  // match exactly: LANGUAGE03 gives 0.
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
       ++code) {
    const char* table_name = strings::LanguageName(code);
    if ((table_name != nullptr && upper == table_name) ||
        upper == kNumberedPrefix + std::to_string(code)) {
      return code;
    }
  }
  return 0;
}

}  // namespace strings_tool
