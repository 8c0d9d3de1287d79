/*
 * Tests the language names in both directions: names to codes over a list of spellings, then codes
 * to names and back.
 */
#include "strings/messages/language.h"

#include <gtest/gtest.h>

#include "strings/messages/message_text.h"

namespace strings {
namespace {

TEST(LanguageTest, NamesGiveTheirCodes) {
  // Spaces count, so "UK English" and "Dutch " match no name and give 1. The length 8 carries the
  // NUL and the X into the string.
  const struct {
    std::string name;
    LanguageCode code;
  } cases[] = {
      {"english", 1},
      {"English", 1},
      {"ENGLISH", 1},
      {"USEnglish", 1},
      {"", 1},
      {"ukenglish", 2},
      {"UkEnglish", 2},
      {"UK English", 1},
      {"Dutch ", 1},
      {"french", 3},
      {"German", 4},
      {"ITALIAN", 5},
      {"spanish", 6},
      {"dutch", 7},
      {"danish", 8},
      {"swedish", 9},
      {"norwegian", 10},
      {"finnish", 11},
      {"portuguese", 14},
      {"japanese", 15},
      {"polish", 16},
      {"SimplifiedChinese", 17},
      {"TraditionalChinese", 18},
      {"thai", 19},
      {"Korean", 20},
      {std::string("FRENCH\0X", 8), 3},  // up to the first zero byte
      {"fr\xe9nch", 1},
  };
  for (const auto& c : cases) {
    // Starting from 5 shows that a case expecting 1 really sets it and does not just find it
    // there.
    currentLanguage = 5;
    SetLanguageFromName(c.name);
    EXPECT_EQ(currentLanguage, c.code) << c.name;
  }
  ResetMessages();
}

TEST(LanguageTest, EveryNamedCodeHasItsName) {
  // The range runs from 0 to 21 to include one code beyond each end.
  for (LanguageCode code = 0; code <= kLanguageCount + 1; ++code) {
    const char* name = LanguageName(code);
    const bool unnamed = code < 2 || code == 12 || code == 13 || code > 20;
    EXPECT_EQ(name == nullptr, unnamed) << code;
    if (name == nullptr) continue;
    // Feeding the name back proves that both functions agree on the code.
    SetLanguageFromName(name);
    EXPECT_EQ(currentLanguage, code) << name;
  }
  ResetMessages();
}

}  // namespace
}  // namespace strings
