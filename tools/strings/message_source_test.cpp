#include "tools/strings/message_source.h"

#include <gtest/gtest.h>

namespace strings_tool {
namespace {

using Texts = std::vector<std::string>;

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
  std::vector<std::string> warnings;
  ASSERT_TRUE(ParseMessageSource("s.txt", source, &messages, &error, &warnings))
      << error;
  EXPECT_EQ(messages.MessageCount(), 2);
  EXPECT_EQ(TextsOf(messages, 1),
            (Texts{"Game Update",
                   "esc\there \"quoted\" back\\slash \x7F\r\n"}));
  EXPECT_EQ(CommentsOf(messages, 1), (Texts{"caption", ""}));
  EXPECT_EQ(TextsOf(messages, 3), (Texts{"Mise \xE0 jour du jeu"}));
  EXPECT_EQ(CommentsOf(messages, 3), (Texts{"caption"}));
  EXPECT_EQ(TextsOf(messages, 12), (Texts{"twelve", "raw\ttab"}));
  EXPECT_EQ(CommentsOf(messages, 12), (Texts{"caption", "for twelve"}));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "s.txt: FRENCH has no text for message 2; the "
                          "updater shows it empty"}));
}

TEST(MessageSourceTest, LanguagesMayStopEarlyButNotSkip) {
  MessageSet messages;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ParseMessageSource(
      "s.txt",
      "[1]\nENGLISH=\"1\"\nFRENCH=\"1\"\n[2]\nENGLISH=\"2\"\n[3]\nENGLISH=\"3\"\n",
      &messages, &error, &warnings))
      << error;
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "s.txt: FRENCH has no text for messages 2 to 3; the "
                          "updater shows it empty"}));
}

// Each source fails with exactly this text.
struct BadSource {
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
      {"[1]\nENGLISH = \"a\"\n[2]\nFRENCH = \"b\"\n",
       "s.txt:4: FRENCH has no text for message 1\nFRENCH = \"b\"\n^ near "
       "here\n"},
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
    MessageSet messages;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_FALSE(
        ParseMessageSource("s.txt", c.source, &messages, &error, &warnings))
        << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

TEST(MessageSourceTest, WrittenSourceReadsBackTheSame) {
  MessageSet messages;
  messages.languages[1] = {{"Game Update", "caption"},
                           {"two\nlines\n", ""},
                           {"quote \" back \\ \x01\x7F tab\t cr\r", "c"}};
  messages.languages[3] = {{"Mise \xE0 jour", "caption"}, {"", "other"}};
  messages.languages[13] = {{"x", ""}};
  const std::string source = WriteMessageSource(messages, {"heading", ""});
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
  std::vector<std::string> warnings;
  ASSERT_TRUE(ParseMessageSource("s.txt", source, &read, &error, &warnings))
      << error;
  for (int code = 1; code <= strings::kLanguageCount; ++code) {
    EXPECT_EQ(TextsOf(read, code), TextsOf(messages, code)) << code;
    EXPECT_EQ(CommentsOf(read, code), CommentsOf(messages, code)) << code;
  }
  EXPECT_EQ(WriteMessageSource(read, {"heading", ""}), source);
}

}  // namespace
}  // namespace strings_tool
