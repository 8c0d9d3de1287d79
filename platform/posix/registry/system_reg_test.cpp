#include "platform/posix/registry/system_reg.h"

#include <gtest/gtest.h>

#include "platform/posix/registry/reg_text.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

// Written by Wine 8 (wine64 reg add), with a class, a link, a comment and a
// second section of one key added by hand.
constexpr std::string_view kWineFile = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Test] 1797363527
#time=1dd8ccbe6e28178
@="default"
"Bin"=hex:00,01,02,03,ff,fe,0a,0d,5c,22
"Dw"=dword:0000012c
"Dw2"=dword:ffffffff
"Emoji"="\xd83d\xde00a"
"Empty"=""
"Esc"="a\\b\"c\tt"
"Ex"=str(2):"%PATH%;x"
"Hx2"=str(2):""
"Long"=hex:aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,\
  aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,\
  aa,aa,aa
"Multi"=str(7):"one\0two\0three\0"
"Multi2"=str(7):"1\0002\0"
"None"=hex(0):00,00
"Qw"=hex(b):89,67,45,23,01,00,00,00
"Utf"="Caf\xe9 \x20ac \xfc"

[Software\\Test\\a\]b\[c] 1797363526
#time=1dd8ccbe6a7e02c
#class="Unknown class"
"a]b[c"="x\1y\0015z\37"

[Software\\Test\\Link] 1797363526
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00

;; A comment kept as it is.
[Software\\Test\\\xc9T\xc9] 1797363526
#time=1dd8ccbe6c0f8d2
"\xdcn\xef"="\x00e9a\x20acf"

[Software\\Test] 1797363500
"Second"=dword:00000001
)";

SystemReg Sample() {
  std::optional<SystemReg> reg = SystemReg::Parse(kWineFile);
  EXPECT_TRUE(reg.has_value());
  return reg ? *reg : SystemReg::Empty();
}

RegData Text(uint32_t type, std::u16string_view text) {
  return RegData{type, Utf16Bytes(std::u16string(text) + u'\0')};
}

RegData Raw(uint32_t type, std::string bytes) { return RegData{type, bytes}; }

TEST(SystemReg, WineFileReadsAsWineWroteIt) {
  const SystemReg reg = Sample();
  const struct {
    std::u16string_view key;
    std::u16string_view name;
    RegData data;
  } cases[] = {
      {u"Software\\Test", u"", Text(kRegSz, u"default")},
      {u"Software\\Test", u"Bin",
       Raw(kRegBinary, std::string("\x00\x01\x02\x03\xff\xfe\n\r\\\"", 10))},
      {u"Software\\Test", u"Dw", Raw(kRegDword, std::string("\x2c\x01\0\0", 4))},
      {u"Software\\Test", u"dw2", Raw(kRegDword, "\xff\xff\xff\xff")},
      {u"Software\\Test", u"Emoji", Text(kRegSz, u"\U0001F600a")},
      {u"Software\\Test", u"Empty", Text(kRegSz, u"")},
      {u"Software\\Test", u"Esc", Text(kRegSz, u"a\\b\"c\tt")},
      {u"Software\\Test", u"Ex", Text(kRegExpandSz, u"%PATH%;x")},
      {u"Software\\Test", u"Long", Raw(kRegBinary, std::string(50, '\xaa'))},
      {u"Software\\Test", u"Multi",
       Text(kRegMultiSz, std::u16string_view(u"one\0two\0three\0", 14))},
      {u"Software\\Test", u"Multi2",
       Text(kRegMultiSz, std::u16string_view(u"1\0" u"2\0", 4))},
      {u"Software\\Test", u"None", Raw(kRegNone, std::string(2, '\0'))},
      {u"Software\\Test", u"Qw",
       Raw(11, std::string("\x89\x67\x45\x23\x01\0\0\0", 8))},
      {u"Software\\Test", u"Utf", Text(kRegSz, u"Caf\u00e9 \u20ac \u00fc")},
      {u"SOFTWARE\\test", u"SECOND", Raw(kRegDword, std::string("\1\0\0\0", 4))},
      {u"Software\\Test\\A]B[C", u"a]b[c",
       Text(kRegSz, std::u16string_view(u"x\1y\1" u"5z\37", 7))},
      {u"Software\\Test\\\u00e9t\u00e9", u"\u00fcN\u00cf",
       Text(kRegSz, u"\u00e9a\u20acf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    const RegData* found = reg.FindValue(c.key, c.name);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(c.data.type, found->type);
    EXPECT_EQ(c.data.bytes, found->bytes);
  }
  EXPECT_EQ(nullptr, reg.FindValue(u"Software\\Test", u"Missing"));
  EXPECT_EQ(nullptr, reg.FindValue(u"Software\\Missing", u""));
  EXPECT_TRUE(reg.HasKey(u"software"));
  EXPECT_TRUE(reg.HasKey(u"Software\\Test\\Link\\"));
  EXPECT_FALSE(reg.HasKey(u"Software\\Tes"));
}

TEST(SystemReg, ValuesAreWrittenAsWineWritesThem) {
  const SystemReg reg = Sample();
  const struct {
    std::u16string_view name;
    std::string_view line;
  } cases[] = {
      {u"", "@=\"default\""},
      {u"Bin", "\"Bin\"=hex:00,01,02,03,ff,fe,0a,0d,5c,22"},
      {u"Dw", "\"Dw\"=dword:0000012c"},
      {u"Emoji", "\"Emoji\"=\"\\xd83d\\xde00a\""},
      {u"Empty", "\"Empty\"=\"\""},
      {u"Esc", "\"Esc\"=\"a\\\\b\\\"c\\tt\""},
      {u"Hx2", "\"Hx2\"=str(2):\"\""},
      {u"Long",
       "\"Long\"=hex:aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,"
       "aa,aa,aa,\\\n  aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,"
       "aa,aa,aa,aa,aa,aa,\\\n  aa,aa,aa"},
      {u"Multi2", "\"Multi2\"=str(7):\"1\\0002\\0\""},
      {u"Qw", "\"Qw\"=hex(b):89,67,45,23,01,00,00,00"},
      {u"Utf", "\"Utf\"=\"Caf\\xe9 \\x20ac \\xfc\""},
  };
  for (const auto& c : cases) {
    const RegData* data = reg.FindValue(u"Software\\Test", c.name);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(c.line, RegValueLine(c.name, *data));
  }
  EXPECT_EQ("\"a]b[c\"=\"x\\1y\\0015z\\37\"",
            RegValueLine(u"a]b[c", *reg.FindValue(u"Software\\Test\\a]b[c",
                                                   u"a]b[c")));
  EXPECT_EQ("\"\\xdcn\\xef\"=\"\\x00e9a\\x20acf\"",
            RegValueLine(u"\u00dcn\u00ef",
                         Text(kRegSz, u"\u00e9a\u20acf")));
  // Data that is no terminated string is kept as a hex list of its type.
  EXPECT_EQ("\"Odd\"=hex(1):61,00,62", RegValueLine(u"Odd", Raw(kRegSz, std::string("a\0b", 3))));
  EXPECT_EQ("\"Bare\"=hex(1):", RegValueLine(u"Bare", Raw(kRegSz, "")));
  EXPECT_EQ("\"Short\"=hex(4):01,02", RegValueLine(u"Short", Raw(kRegDword, "\1\2")));
}

TEST(SystemReg, UnchangedFileIsWrittenBackAsItWas) {
  EXPECT_EQ(kWineFile, Sample().Text());
  for (const std::string& text :
       {std::string("WINE REGISTRY Version 2"),
        std::string("WINE REGISTRY Version 2\r\n\r\n[A] 1\r\n\"x\"=\"y\"\r\n"),
        std::string("WINE REGISTRY Version 2\n[A]\n\"x\"=hex:01,\\\n 02\n\n\n")}) {
    const std::optional<SystemReg> reg = SystemReg::Parse(text);
    ASSERT_TRUE(reg.has_value()) << text;
    EXPECT_EQ(text, reg->Text());
  }
}

TEST(SystemReg, ChangeRewritesOnlyItsValueAndTheKeyTime) {
  SystemReg reg = Sample();
  const RegClock::time_point now{std::chrono::seconds(1800000000) +
                                 std::chrono::microseconds(1)};
  reg.SetValue(u"software\\test\\a]b[c", u"A]B[C", Text(kRegSz, u"new"), now);
  std::string expected(kWineFile);
  const auto replace = [&](std::string_view from, std::string_view to) {
    const size_t at = expected.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    expected.replace(at, from.size(), to);
  };
  replace("[Software\\\\Test\\\\a\\]b\\[c] 1797363526\n#time=1dd8ccbe6a7e02c",
          "[Software\\\\Test\\\\a\\]b\\[c] 1800000000\n#time=1dda4c66b33800a");
  replace("\"a]b[c\"=\"x\\1y\\0015z\\37\"", "\"a]b[c\"=\"new\"");
  EXPECT_EQ(expected, reg.Text());
}

TEST(SystemReg, NewValuesAndKeysAreAdded) {
  SystemReg reg = Sample();
  const RegClock::time_point now{std::chrono::seconds(1800000000)};
  // A new value goes to the end of the key's last section, which gets a time.
  reg.SetValue(u"Software\\Test", u"New", Raw(kRegDword, std::string("\7\0\0\0", 4)), now);
  reg.AddKey(u"Software\\Vendor\\\\Game\\", now);
  reg.AddKey(u"software\\vendor", now);  // exists: implied by Game
  reg.SetValue(u"Software\\Vendor", u"Implied", Text(kRegSz, u"v"), now);
  std::string expected(kWineFile);
  expected.replace(expected.find("[Software\\\\Test] 1797363500"),
                   std::string_view("[Software\\\\Test] 1797363500").size(),
                   "[Software\\\\Test] 1800000000\n#time=1dda4c66b338000");
  expected +=
      "\"New\"=dword:00000007\n"
      "\n"
      "[Software\\\\Vendor\\\\Game] 1800000000\n"
      "#time=1dda4c66b338000\n"
      "\n"
      "[Software\\\\Vendor] 1800000000\n"
      "#time=1dda4c66b338000\n"
      "\"Implied\"=\"v\"\n"
      "\n";
  EXPECT_EQ(expected, reg.Text());
  const std::optional<SystemReg> again = SystemReg::Parse(reg.Text());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(Text(kRegSz, u"v"), *again->FindValue(u"Software\\Vendor", u"implied"));
  EXPECT_TRUE(again->HasKey(u"Software\\Vendor\\Game"));
}

TEST(SystemReg, EmptyRegistryStartsWithWineHeader) {
  SystemReg reg = SystemReg::Empty();
  EXPECT_FALSE(reg.HasKey(u"Software"));
  reg.SetValue(u"Software\\A", u"x", Raw(kRegDword, std::string("\1\0\0\0", 4)),
               RegClock::time_point{std::chrono::seconds(1800000000)});
  EXPECT_EQ(
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to REGISTRY\\\\Machine\n"
      "\n"
      "[Software\\\\A] 1800000000\n"
      "#time=1dda4c66b338000\n"
      "\"x\"=dword:00000001\n"
      "\n",
      reg.Text());
}

TEST(SystemReg, MalformedFilesAreRefused) {
  const std::string_view cases[] = {
      "",
      "WINE REGISTRY Version 1\n",
      "REGEDIT4\n",
      "WINE REGISTRY Version 2\n\"x\"=\"value before any key\"\n",
      "WINE REGISTRY Version 2\n[Software\\\\Unterminated 1\n",
      "WINE REGISTRY Version 2\n[A] 12 extra\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"unterminated\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"a\" trailing\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=hex:0g\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=hex:123\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=hex:01,\\\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=hex(:01\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=dword:\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=dword:123456789\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=str(2)\"a\"\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=qword:1\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"\"y\"\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"\\xzz\"\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"\\\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"\xe9\"\n",
      "WINE REGISTRY Version 2\n[A]\n\"x\"=\"\xed\xa0\x80\"\n",
      "WINE REGISTRY Version 2\n[A]\nplain text\n",
  };
  for (std::string_view text : cases) {
    EXPECT_FALSE(SystemReg::Parse(text).has_value()) << text;
  }
}

// Damaged copies of a good file either parse (and then give back exactly
// what they were) or are refused; nothing crashes or reads out of bounds.
void ExpectParsedOrRefused(std::string_view text) {
  const std::optional<SystemReg> reg = SystemReg::Parse(text);
  if (reg) {
    EXPECT_EQ(text, reg->Text());
  }
}

TEST(SystemReg, TruncatedFileIsParsedOrRefused) {
  for (size_t length = 0; length <= kWineFile.size(); ++length) {
    ExpectParsedOrRefused(kWineFile.substr(0, length));
  }
}

TEST(SystemReg, FileWithFlippedBytesIsParsedOrRefused) {
  std::string text(kWineFile);
  for (size_t at = 0; at < text.size(); ++at) {
    for (const char flip : {'\x01', '\x20', '\x80', '\xff'}) {
      text[at] = static_cast<char>(text[at] ^ flip);
      ExpectParsedOrRefused(text);
      text[at] = static_cast<char>(text[at] ^ flip);
    }
  }
}

}  // namespace
}  // namespace platform
