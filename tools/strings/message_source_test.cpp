#include "tools/strings/message_source.h"

#include <gtest/gtest.h>

namespace strings_tool {
namespace {

using Texts = std::vector<std::string>;

// Element i of the result is the text of message i + 1. The line numbers are left out, so a set
// built by hand, whose lines are all 0, can be compared with one that was parsed.
Texts TextsOf(const MessageSet& messages, int code) {
  Texts texts;
  for (const MessageEntry& entry : messages.languages[code]) {
    texts.push_back(entry.text);
  }
  return texts;
}

Texts CommentsOf(const MessageSet& messages, int code) {
  Texts comments;
  for (const MessageEntry& entry : messages.languages[code]) {
    comments.push_back(entry.comment);
  }
  return comments;
}

// The source mixes CRLF and LF line ends, indents some lines, leaves spaces after a closing quote
// and ends without a newline, and none of this may reach the texts.
TEST(MessageSourceTest, ReadsTextsCommentsAndContinuations) {
  const std::string source =
      "# Notes are not stored.\r\n"
      "[1]\r\n"
      "comment = \"caption\"\r\n"
      "English = \"Game Update\"\r\n"
      "  french=\"Mise \xE0 jour\"   \r\n"
      "         \" du jeu\"\r\n"
      "LANGUAGE12 = \"twelve\"\r\n"
      "\r\n"
      "[2]\n"
      "\tENGLISH = \"esc\\there \\\"quoted\\\" back\\\\slash \\x7F\\r\\n\"\n"
      "comment = \"for \"\n"
      "          \"twelve\"\n"
      "language12 = \"raw\ttab\"";
  MessageSet messages;
  std::string error;
  // A failed parse ends the test here, because a check below indexes straight into
  // languages[3][0].
  ASSERT_TRUE(ParseMessageSource("s.txt", source, SourceEncoding::kRaw,
                                 &messages, &error))
      << error;
  EXPECT_EQ(messages.MessageCount(), 2);
  EXPECT_EQ(TextsOf(messages, 1),
            (Texts{"Game Update",
                   "esc\there \"quoted\" back\\slash \x7F\r\n"}));
  // Message 2 gets an empty comment in English: [2] drops the comment of message 1, and the new
  // comment line comes only after the English text.
  EXPECT_EQ(CommentsOf(messages, 1), (Texts{"caption", ""}));
  // French holds one text although there are two messages, since a language may stop early. The
  // continuation is joined with nothing added, so the space before "du" comes from inside its
  // quotes.
  EXPECT_EQ(TextsOf(messages, 3), (Texts{"Mise \xE0 jour du jeu"}));
  EXPECT_EQ(CommentsOf(messages, 3), (Texts{"caption"}));
  // A tab typed as it is inside the quotes is kept, just like one written \t.
  EXPECT_EQ(TextsOf(messages, 12), (Texts{"twelve", "raw\ttab"}));
  EXPECT_EQ(CommentsOf(messages, 12), (Texts{"caption", "for twelve"}));
  EXPECT_EQ(messages.languages[3][0].line, 5);
}

// A text that a language skips is kept as an empty gap, for the checks of
// the whole set to name (message_checks.h); the lines of the message
// numbers are kept for them.
TEST(MessageSourceTest, ASkippedTextIsAnEmptyGap) {
  MessageSet messages;
  std::string error;
  ASSERT_TRUE(ParseMessageSource(
      "s.txt", "[1]\nENGLISH = \"a\"\n[2]\nENGLISH = \"b\"\n\n[3]\nFRENCH = \"c\"\n",
      SourceEncoding::kUtf8, &messages, &error))
      << error;
  EXPECT_EQ(TextsOf(messages, 3), (Texts{"", "", "c"}));
  EXPECT_TRUE(messages.languages[3][0].missing);
  EXPECT_TRUE(messages.languages[3][1].missing);
  EXPECT_FALSE(messages.languages[3][2].missing);
  EXPECT_FALSE(messages.languages[1][1].missing);
  EXPECT_EQ(messages.message_lines, (std::vector<int>{1, 3, 6}));
}

// Each language has characters whose bytes depend on its code page, so a text converted with the
// wrong page gives other bytes. The Polish text, for example, needs 0xEA for its accented e, where
// the Spanish page has another letter.
TEST(MessageSourceTest, Utf8TextsTakeTheCodePagesOfTheirLanguages) {
  const std::string source =
      "\xEF\xBB\xBF[1]\n"  // a byte-order mark is no part of the first line
      "ENGLISH  = \"Update\"\n"
      "SPANISH  = \"versi\xC3\xB3n\"\n"
      "POLISH   = \"wersj\xC4\x99 \xE2\x82\xAC\"\n"
      "JAPANESE = \"\xE3\x81\x82\xE3\x82\xAB\\x81\x40\"\n"
      "KOREAN   = \"\xEA\xB0\x80\"\n"
      "THAI     = \"\xE0\xB8\x81\"\n"
      "SIMPLIFIEDCHINESE  = \"\xE4\xBD\xA0\"\n"
      "TRADITIONALCHINESE = \"\xE4\xB8\xAD\"\n"
      "[2]\n"
      "comment  = \"caf\xC3\xA9\"\n"
      "ENGLISH  = \"two\"\n"
      "SPANISH  = \"dos\"\n";
  MessageSet messages;
  std::string error;
  ASSERT_TRUE(ParseMessageSource("s.txt", source, SourceEncoding::kUtf8,
                                 &messages, &error))
      << error;
  EXPECT_EQ(TextsOf(messages, 1), (Texts{"Update", "two"}));
  // The comment is converted along with the text: the two UTF-8 bytes C3 A9 become the single byte
  // E9 for Spanish.
  EXPECT_EQ(CommentsOf(messages, 6), (Texts{"", "caf\xE9"}));
  EXPECT_EQ(TextsOf(messages, 6), (Texts{"versi\xF3n", "dos"}));
  EXPECT_EQ(TextsOf(messages, 16), (Texts{"wersj\xEA \x80"}));
  // An escape is a byte of the code page: here the ideographic space.
  EXPECT_EQ(TextsOf(messages, 15), (Texts{"\x82\xA0\x83\x4A\x81\x40"}));
  EXPECT_EQ(TextsOf(messages, 20), (Texts{"\xB0\xA1"}));
  EXPECT_EQ(TextsOf(messages, 19), (Texts{"\xA1"}));
  EXPECT_EQ(TextsOf(messages, 17), (Texts{"\xC4\xE3"}));
  EXPECT_EQ(TextsOf(messages, 18), (Texts{"\xA4\xA4"}));
}

// Each source fails with exactly this text.
struct BadSource {
  // A plain pointer ends at the first NUL when it is made into a std::string, so sources that
  // contain one need the std::string cases of a later test.
  const char* source;
  const char* error;
};

TEST(MessageSourceTest, BadLinesAreReportedWithTheirPlace) {
  const BadSource cases[] = {
      {"[1]\nFRENSH = \"x\"\n",
       "s.txt:2: unknown language \"FRENSH\"\nFRENSH = \"x\"\n^ near here\n"},
      {"[1]\n\tENGLISH \"x\"\n",
       "s.txt:2: expected \"=\" after ENGLISH\n\tENGLISH \"x\"\n\t        ^ near "
       "here\n"},
      {"[1]\nENGLISH = x\n",
       "s.txt:2: expected a text in double quotes\nENGLISH = x\n          ^ "
       "near here\n"},
      {"[1]\nENGLISH = \"open\n",
       "s.txt:2: the text has no closing double quote\nENGLISH = \"open\n    "
       "      ^ near here\n"},
      {"[1]\nENGLISH = \"a\\qb\"\n",
       "s.txt:2: unknown escape \\q\nENGLISH = \"a\\qb\"\n            ^ near "
       "here\n"},
      {"[1]\nENGLISH = \"\\x4\"\n",
       "s.txt:2: \\x needs two hexadecimal digits\nENGLISH = \"\\x4\"\n        "
       "   ^ near here\n"},
      {"[1]\nENGLISH = \"\\x00\"\n",
       "s.txt:2: a text cannot hold the byte 0\nENGLISH = \"\\x00\"\n         "
       "  ^ near here\n"},
      {"[1]\nENGLISH = \"a\" b\n",
       "s.txt:2: unexpected characters after the end\nENGLISH = \"a\" b\n      "
       "        ^ near here\n"},
      {"ENGLISH = \"a\"\n",
       "s.txt:1: a text before the first message number, such as [1]\nENGLISH "
       "= \"a\"\n^ near here\n"},
      {"[2]\n",
       "s.txt:1: expected [1]: messages are numbered 1, 2, 3 and so on, in "
       "order\n[2]\n^ near here\n"},
      {"[1]\nENGLISH = \"a\"\n[1]\n",
       "s.txt:3: expected [2]: messages are numbered 1, 2, 3 and so on, in "
       "order\n[1]\n^ near here\n"},
      {"[0]\n",
       "s.txt:1: a message number is from 1 to 32767\n[0]\n^ near here\n"},
      {"[99999999999]\n",
       "s.txt:1: a message number is from 1 to 32767\n[99999999999]\n^ near "
       "here\n"},
      {"[x]\n",
       "s.txt:1: expected a message number in brackets, such as [1]\n[x]\n^ "
       "near here\n"},
      {"[1] x\n",
       "s.txt:1: unexpected characters after the end\n[1] x\n    ^ near here\n"},
      {"[1]\nENGLISH = \"a\"\nenglish = \"b\"\n",
       "s.txt:3: message 1 has a second ENGLISH text; the first is on line "
       "2\nenglish = \"b\"\n^ near here\n"},
      {"[1]\n\"more\"\n",
       "s.txt:2: a continued text, but no text or comment just before "
       "it\n\"more\"\n^ near here\n"},
      {"[1]\nENGLISH = \"a\"\n\n\"more\"\n",
       "s.txt:4: a continued text, but no text or comment just before "
       "it\n\"more\"\n^ near here\n"},
      {"[1]\n= \"a\"\n",
       "s.txt:2: expected a language name, \"comment\", a text in double "
       "quotes or a message number\n= \"a\"\n^ near here\n"},
      {"# nothing\n\n", "s.txt: no messages; a message starts with [1]\n"},
      {"[1]\nENGLISH = \"a\"\n[2]\n# empty\n",
       "s.txt:3: message 2 has no text in any language\n"},
  };
  for (const BadSource& c : cases) {
    for (const SourceEncoding encoding :
         {SourceEncoding::kUtf8, SourceEncoding::kRaw}) {
      MessageSet messages;
      std::string error;
      EXPECT_FALSE(
          ParseMessageSource("s.txt", c.source, encoding, &messages, &error))
          << c.source;
      EXPECT_EQ(error, c.error) << c.source;
    }
  }
}

// The NUL has to be reported ahead of other faults: in the UTF-16 case the brackets hold no
// readable number either, yet the message is about the NUL, with the caret under the first one.
TEST(MessageSourceTest, ARawNulByteIsRefusedWhereverItStands) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal, NULs included. In the last case \000 is
  // written with three digits because an octal escape takes up to three, and \01 would be the byte
  // 1 instead of a NUL followed by the digit 1.
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {"[1]\nENGLISH = \"a\0b\"\n[2]\nENGLISH = \"c\"\n"s,
       "s.txt:2: a NUL byte: a source cannot hold the byte 0 (is the file saved "
       "as UTF-16?)\nENGLISH = \"a\0b\"\n            ^ near here\n"s},
      {"[1]\ncomment = \"\0\"\nENGLISH = \"c\"\n"s,
       "s.txt:2: a NUL byte: a source cannot hold the byte 0 (is the file saved "
       "as UTF-16?)\ncomment = \"\0\"\n           ^ near here\n"s},
      {"[\0001\0]\0\n"s,  // UTF-16
       "s.txt:1: a NUL byte: a source cannot hold the byte 0 (is the file saved "
       "as UTF-16?)\n[\0001\0]\0\n ^ near here\n"s},
  };
  for (const auto& c : cases) {
    for (const SourceEncoding encoding :
         {SourceEncoding::kUtf8, SourceEncoding::kRaw}) {
      MessageSet messages;
      std::string error;
      EXPECT_FALSE(
          ParseMessageSource("s.txt", c.source, encoding, &messages, &error));
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(MessageSourceTest, CharactersThatCannotBeConvertedAreReportedWithTheirColumn) {
  const BadSource cases[] = {
      // The e with its accent is the 15th character, though its 17th byte.
      {"[1]\nENGLISH = \"x\"\nJAPANESE = \"\xE3\x81\x82" "a\xC3\xA9\"\n",
       "s.txt:3:15: the character \xC3\xA9 (U+00E9) has no form in code page 932 "
       "of JAPANESE\nJAPANESE = \"\xE3\x81\x82" "a\xC3\xA9\"\n              ^ near "
       "here\n"},
      {"[1]\nENGLISH = \"\xE4\xB8\xAD\"\n",
       "s.txt:2:12: the character \xE4\xB8\xAD (U+4E2D) has no form in code page "
       "1252 of ENGLISH\nENGLISH = \"\xE4\xB8\xAD\"\n           ^ near here\n"},
      // A comment is converted for each language that it goes with.
      {"[1]\ncomment = \"\xC3\xA9\"\nENGLISH = \"x\"\nKOREAN = \"y\"\n",
       "s.txt:2:12: the character \xC3\xA9 (U+00E9) has no form in code page 949 "
       "of KOREAN\ncomment = \"\xC3\xA9\"\n           ^ near here\n"},
      {"[1]\nENGLISH = \"versi\xF3n\"\n",
       "s.txt:2:17: these bytes are not UTF-8; a source is UTF-8 (build --raw "
       "takes its bytes as they are)\nENGLISH = \"versi\xF3n\"\n               "
       " ^ near here\n"},
      {"[1]\nENGLISH = \"\xC3\"\n",
       "s.txt:2:12: these bytes are not UTF-8; a source is UTF-8 (build --raw "
       "takes its bytes as they are)\nENGLISH = \"\xC3\"\n           ^ near here\n"},
  };
  for (const BadSource& c : cases) {
    MessageSet messages;
    std::string error;
    // Only UTF-8 is tried, as a raw source is not converted and has no such failures.
    EXPECT_FALSE(ParseMessageSource("s.txt", c.source, SourceEncoding::kUtf8,
                                    &messages, &error))
        << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

TEST(MessageSourceTest, WrittenSourceReadsBackTheSame) {
  MessageSet messages;
  messages.languages[1] = {{"Game Update", "caption"},
                           {"two\nlines\n", ""},
                           {"quote \" back \\ \x01\x7F tab\t cr\r", "c"}};
  // The empty French text is a real entry: it holds the place of message 2 and has to be written
  // as "" for French to read back with two texts.
  messages.languages[3] = {{"Mise \xE0 jour", "caption"}, {"", "other"}};
  messages.languages[13] = {{"x", ""}};
  const std::string source =
      WriteMessageSource(messages, {"heading", ""}, SourceEncoding::kRaw);
  // Names are padded to the longest one in use, here the ten characters of LANGUAGE13. A comment
  // line appears only where the comment changes, and comment = "" is needed before LANGUAGE13,
  // which would otherwise take over "caption". A text is broken after a \n only if more of it
  // follows, so the final \n starts no empty continuation.
  EXPECT_EQ(source,
            "# heading\n"
            "#\n"
            "\n"
            "[1]\n"
            "comment    = \"caption\"\n"
            "ENGLISH    = \"Game Update\"\n"
            "FRENCH     = \"Mise \xE0 jour\"\n"
            "comment    = \"\"\n"
            "LANGUAGE13 = \"x\"\n"
            "\n"
            "[2]\n"
            "ENGLISH    = \"two\\n\"\n"
            "             \"lines\\n\"\n"
            "comment    = \"other\"\n"
            "FRENCH     = \"\"\n"
            "\n"
            "[3]\n"
            "comment    = \"c\"\n"
            "ENGLISH    = \"quote \\\" back \\\\ \\x01\\x7F tab\\t cr\\r\"\n");
  MessageSet read;
  std::string error;
  ASSERT_TRUE(
      ParseMessageSource("s.txt", source, SourceEncoding::kRaw, &read, &error))
      << error;
  // Every code is compared, so a text that landed in a language that should be empty is noticed
  // too.
  for (int code = 1; code <= strings::kLanguageCount; ++code) {
    EXPECT_EQ(TextsOf(read, code), TextsOf(messages, code)) << code;
    EXPECT_EQ(CommentsOf(read, code), CommentsOf(messages, code)) << code;
  }
  // Writing the parsed set again must give the same source, although its entries now carry line
  // numbers and the first set had none.
  EXPECT_EQ(WriteMessageSource(read, {"heading", ""}, SourceEncoding::kRaw),
            source);
}

TEST(MessageSourceTest, WrittenUtf8SourceReadsBackTheSameBytes) {
  MessageSet messages;
  messages.languages[1] = {{"Mise \xE0 jour", "caf\xE9"}, {"ctl \x01", ""}};
  messages.languages[15] = {{"\x82\xA0", "caf\xE9"},
                            // a lead byte without its trail byte
                            {"bad \x82", ""}};
  const std::string source =
      WriteMessageSource(messages, {"heading"}, SourceEncoding::kUtf8);
  // Both comments hold the same bytes, but 0xE9 is a letter in the English page and a lead byte
  // without its trail byte in the Japanese one. The comment must therefore be written twice: the
  // UTF-8 letter has no form in code page 932 and would fail to parse for Japanese.
  EXPECT_EQ(source,
            "# heading\n"
            "\n"
            "[1]\n"
            "comment  = \"caf\xC3\xA9\"\n"
            "ENGLISH  = \"Mise \xC3\xA0 jour\"\n"
            "comment  = \"caf\\xE9\"\n"
            "JAPANESE = \"\xE3\x81\x82\"\n"
            "\n"
            "[2]\n"
            "ENGLISH  = \"ctl \\x01\"\n"
            "JAPANESE = \"bad \\x82\"\n");
  MessageSet read;
  std::string error;
  ASSERT_TRUE(
      ParseMessageSource("s.txt", source, SourceEncoding::kUtf8, &read, &error))
      << error;
  // The comparison is of code page bytes, so the lone lead bytes 0xE9 and 0x82 have to survive the
  // trip through their escapes.
  for (int code = 1; code <= strings::kLanguageCount; ++code) {
    EXPECT_EQ(TextsOf(read, code), TextsOf(messages, code)) << code;
    EXPECT_EQ(CommentsOf(read, code), CommentsOf(messages, code)) << code;
  }
}

}  // namespace
}  // namespace strings_tool
