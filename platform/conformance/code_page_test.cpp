// Text conversions as the programs use them, checked against the backend of
// the build: the system's own on Windows, the stand-in's on Linux.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/last_error.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr int kWhole = -2;  // the case's length is the text's size

struct ToWideCase {
  const char* label;
  uint32_t code_page;
  uint32_t flags;
  std::string text;
  int length;
  std::u16string wide;  // expected output; empty when the call fails
  uint32_t error;       // expected error of a failing call
};

TEST(CodePageConformance, MultiByteToWideChar) {
  const ToWideCase cases[] = {
      {"ascii", kCpAcp, kMbPrecomposed, "abc", kWhole, u"abc", 0},
      {"1252 high bytes", 1252, kMbPrecomposed, "\x80\x8A\x9F\xA0\xE9\xFF",
       kWhole, u"\u20AC\u0160\u0178\u00A0\u00E9\u00FF", 0},
      {"1252 bytes without a letter", kCpAcp, 0, "\x81\x8D\x8F\x90\x9D", kWhole,
       u"\u0081\u008D\u008F\u0090\u009D", 0},
      {"length -1 takes the terminator", kCpAcp, kMbPrecomposed, "ab", -1,
       std::u16string(u"ab\0", 3), 0},
      {"length counts bytes, NUL included", kCpAcp, 0, std::string("a\0b", 3),
       3, std::u16string(u"a\0b", 3), 0},
      {"utf-8", kCpUtf8, 0, "\xC3\xA9\xE2\x82\xAC", kWhole, u"\u00E9\u20AC", 0},
      {"utf-8 beyond the first plane", kCpUtf8, 0, "\xF0\x9F\x98\x80", kWhole,
       u"\xD83D\xDE00", 0},
      {"utf-8 stray continuation byte", kCpUtf8, 0, "a\x80z", kWhole,
       u"a\uFFFDz", 0},
      {"utf-8 stray byte refused", kCpUtf8, kMbErrInvalidChars, "a\x80z",
       kWhole, u"", kErrorNoUnicodeTranslation},
      {"length 0", kCpAcp, 0, "abc", 0, u"", kErrorInvalidParameter},
  };
  for (const ToWideCase& c : cases) {
    SCOPED_TRACE(c.label);
    const int length = c.length == kWhole ? static_cast<int>(c.text.size())
                                          : c.length;
    char16_t wide[32] = {};
    SetLastError(0);
    const int result = MultiByteToWideChar(c.code_page, c.flags, c.text.data(),
                                           length, wide, 32);
    if (c.wide.empty()) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(c.error, GetLastError());
      continue;
    }
    EXPECT_EQ(c.wide, std::u16string(wide, result > 0 ? result : 0));
    // A capacity of 0 asks for the size.
    EXPECT_EQ(result, MultiByteToWideChar(c.code_page, c.flags, c.text.data(),
                                          length, nullptr, 0));
  }
}

TEST(CodePageConformance, MultiByteToWideCharIntoTooSmallBuffer) {
  char16_t wide[2];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(kCpAcp, kMbPrecomposed, "abc", -1, wide, 2));
  EXPECT_EQ(kErrorInsufficientBuffer, GetLastError());
}

struct ToBytesCase {
  const char* label;
  uint32_t code_page;
  uint32_t flags;
  std::u16string wide;
  const char* default_char;
  std::string text;  // expected output; empty when the call fails
  bool used_default;
  uint32_t error;
};

constexpr uint32_t kCommandLineFlags = kWcCompositeCheck | kWcDefaultChar;

TEST(CodePageConformance, WideCharToMultiByte) {
  const ToBytesCase cases[] = {
      {"1252 letters", kCpAcp, kCommandLineFlags, u"\u00E9\u20AC\u0178x",
       nullptr, "\xE9\x80\x9F" "x", false, 0},
      {"no byte for it", kCpAcp, kCommandLineFlags | kWcNoBestFitChars,
       u"a\u4E2Db", nullptr, "a?b", true, 0},
      {"caller's default character", 1252, kWcNoBestFitChars, u"\u4E2D", "#",
       "#", true, 0},
      {"composite made precomposed", kCpAcp, kCommandLineFlags,
       u"e\u0301A\u030A", nullptr, "\xE9\xC5", false, 0},
      {"no composite check", kCpAcp, kWcNoBestFitChars, u"e\u0301", nullptr,
       "e?", true, 0},
      {"utf-8", kCpUtf8, 0, u"\u00E9\u20AC\xD83D\xDE00", nullptr,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false, 0},
      {"utf-8 lone surrogate", kCpUtf8, 0, u"a\xD800z", nullptr,
       "a\xEF\xBF\xBDz", false, 0},
      {"utf-8 lone surrogate refused", kCpUtf8, kWcErrInvalidChars, u"a\xD800",
       nullptr, "", false, kErrorNoUnicodeTranslation},
  };
  for (const ToBytesCase& c : cases) {
    SCOPED_TRACE(c.label);
    char text[32] = {};
    bool used = !c.used_default;
    const bool ask_used = c.code_page != kCpUtf8;  // UTF-8 takes none
    SetLastError(0);
    const int result = WideCharToMultiByte(
        c.code_page, c.flags, c.wide.data(), static_cast<int>(c.wide.size()),
        text, 32, c.default_char, ask_used ? &used : nullptr);
    if (c.text.empty()) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(c.error, GetLastError());
      continue;
    }
    EXPECT_EQ(c.text, std::string(text, result > 0 ? result : 0));
    if (ask_used) {
      EXPECT_EQ(c.used_default, used);
    }
  }
}

TEST(CodePageConformance, WideCharToMultiByteOfTheWholeCommandLine) {
  // As the console applier converts its command line: length -1, so the
  // terminator is converted and counted too.
  const std::u16string line = u"patchcon.exe -x \u00E9";
  char text[64];
  ASSERT_EQ(18, WideCharToMultiByte(kCpAcp, kCommandLineFlags, line.c_str(), -1,
                                    text, sizeof text, nullptr, nullptr));
  EXPECT_EQ(std::string("patchcon.exe -x \xE9\0", 18), std::string(text, 18));
  EXPECT_EQ(18, WideCharToMultiByte(kCpAcp, kCommandLineFlags, line.c_str(), -1,
                                    nullptr, 0, nullptr, nullptr));
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(kCpAcp, kCommandLineFlags, line.c_str(), -1,
                                   text, 17, nullptr, nullptr));
  EXPECT_EQ(kErrorInsufficientBuffer, GetLastError());
}

// The code pages of the languages of a message file, both ways, one letter
// each (the message file tool converts its sources by these calls).
TEST(CodePageConformance, LanguageCodePages) {
  const struct {
    uint32_t code_page;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {874, "\xA1\xD2", u"\u0E01\u0E32"},           // Thai
      {932, "\x82\xA0\x83\x4A", u"\u3042\u30AB"},  // Japanese, 0x4A trails
      {936, "\xC4\xE3", u"\u4F60"},                 // Simplified Chinese
      {949, "\xB0\xA1", u"\uAC00"},                 // Korean
      {950, "\xA4\xA4", u"\u4E2D"},                 // Traditional Chinese
      {1250, "\xB9\xF3", u"\u0105\u00F3"},          // Polish
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    char16_t wide[8] = {};
    const int units =
        MultiByteToWideChar(c.code_page, kMbErrInvalidChars, c.bytes.data(),
                            static_cast<int>(c.bytes.size()), wide, 8);
    EXPECT_EQ(c.wide, std::u16string(wide, units > 0 ? units : 0));
    char text[8] = {};
    bool used = true;
    const int bytes = WideCharToMultiByte(
        c.code_page, kWcNoBestFitChars, c.wide.data(),
        static_cast<int>(c.wide.size()), text, 8, nullptr, &used);
    EXPECT_EQ(c.bytes, std::string(text, bytes > 0 ? bytes : 0));
    EXPECT_FALSE(used);
    // A letter that the code page lacks (Tibetan) becomes the default
    // character.
    used = false;
    EXPECT_EQ(1, WideCharToMultiByte(c.code_page, kWcNoBestFitChars, u"\u0F40",
                                     1, text, 8, nullptr, &used));
    EXPECT_EQ('?', text[0]);
    EXPECT_TRUE(used);
  }
  // A lead byte without its trail byte is no character.
  char16_t wide[8];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(932, kMbErrInvalidChars, "a\x82", 2, wide, 8));
  EXPECT_EQ(kErrorNoUnicodeTranslation, GetLastError());
}

TEST(CodePageConformance, AnsiCodePageIs1252) { EXPECT_EQ(1252u, GetACP()); }

}  // namespace
}  // namespace platform
