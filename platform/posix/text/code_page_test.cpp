// The stand-in's conversions where Wine, the only Windows at hand, departs
// from what Windows documents (Wine maps a mark that has no precomposed
// form to a best-fit byte, and accepts flags and arguments that Windows
// refuses for UTF-8), and where the stand-in does less than Windows.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/last_error.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

std::string ToBytes(uint32_t code_page, uint32_t flags,
                    const std::u16string& wide, bool* used_default) {
  char text[32];
  const int n = WideCharToMultiByte(code_page, flags, wide.data(),
                                    static_cast<int>(wide.size()), text,
                                    sizeof text, nullptr, used_default);
  return std::string(text, n > 0 ? n : 0);
}

TEST(StandInCodePage, CompositeWithoutPrecomposedForm) {
  struct Case {
    uint32_t flags;
    const char* text;
    bool used_default;
  };
  const Case cases[] = {
      {kWcCompositeCheck | kWcDefaultChar, "?y", true},  // the pair: one '?'
      {kWcCompositeCheck | kWcDiscardNs, "xy", false},   // the mark dropped
      {kWcCompositeCheck | kWcSepChars, "x?y", true},    // each on its own
      {kWcCompositeCheck, "x?y", true},                  // the same by default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    bool used = !c.used_default;
    EXPECT_EQ(c.text, ToBytes(kCpAcp, c.flags, u"x\u0301y", &used));
    EXPECT_EQ(c.used_default, used);
  }
}

TEST(StandInCodePage, NoBestFitMapping) {
  bool used = false;
  EXPECT_EQ("?b?", ToBytes(1252, kWcCompositeCheck | kWcDefaultChar,
                           u"\u0100b\u2260", &used));
  EXPECT_TRUE(used);
  // A character beyond the first plane is one character: one '?'.
  EXPECT_EQ("a?", ToBytes(1252, 0, u"a\xD83D\xDE00", &used));
}

TEST(StandInCodePage, RefusedFlagsAndArguments) {
  char16_t wide[8];
  char text[8];
  bool used = false;
  struct Refusal {
    const char* label;
    std::function<int()> call;
    uint32_t error;
  };
  const Refusal refusals[] = {
      {"utf-8 with MB_PRECOMPOSED",
       [&] { return MultiByteToWideChar(kCpUtf8, kMbPrecomposed, "a", 1, wide, 8); },
       kErrorInvalidFlags},
      {"MB_COMPOSITE",
       [&] { return MultiByteToWideChar(kCpAcp, 0x2, "a", 1, wide, 8); },
       kErrorInvalidFlags},
      {"another code page",
       [&] { return MultiByteToWideChar(437, 0, "a", 1, wide, 8); },
       kErrorInvalidParameter},
      {"no output with a capacity",
       [&] { return MultiByteToWideChar(kCpAcp, 0, "a", 1, nullptr, 8); },
       kErrorInvalidParameter},
      {"utf-8 with a used-default flag",
       [&] { return WideCharToMultiByte(kCpUtf8, 0, u"a", 1, text, 8, nullptr, &used); },
       kErrorInvalidParameter},
      {"utf-8 with a default character",
       [&] { return WideCharToMultiByte(kCpUtf8, 0, u"a", 1, text, 8, "?", nullptr); },
       kErrorInvalidParameter},
      {"utf-8 with a composite check",
       [&] {
         return WideCharToMultiByte(kCpUtf8, kWcCompositeCheck, u"a", 1, text,
                                    8, nullptr, nullptr);
       },
       kErrorInvalidFlags},
      {"1252 with WC_ERR_INVALID_CHARS",
       [&] {
         return WideCharToMultiByte(1252, kWcErrInvalidChars, u"a", 1, text, 8,
                                    nullptr, nullptr);
       },
       kErrorInvalidFlags},
      {"length below -1",
       [&] { return WideCharToMultiByte(1252, 0, u"a", -2, text, 8, nullptr, nullptr); },
       kErrorInvalidParameter},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    SetLastError(0);
    EXPECT_EQ(0, r.call());
    EXPECT_EQ(r.error, GetLastError());
  }
}

TEST(StandInCodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  char16_t wide[256];
  ASSERT_EQ(255, MultiByteToWideChar(kCpAcp, kMbPrecomposed, all.data(), 255,
                                     wide, 256));
  char back[256];
  bool used = true;
  ASSERT_EQ(255, WideCharToMultiByte(kCpAcp, kWcCompositeCheck | kWcDefaultChar,
                                     wide, 255, back, 256, nullptr, &used));
  EXPECT_EQ(all, std::string(back, 255));
  EXPECT_FALSE(used);
}

}  // namespace
}  // namespace platform
