#include "tools/strings/message_checks.h"

#include <gtest/gtest.h>

namespace strings_tool {
namespace {

using Lines = std::vector<std::string>;

MessageSet Parsed(const std::string& source) {
  MessageSet messages;
  std::string error;
  EXPECT_TRUE(ParseMessageSource("s.txt", source, SourceEncoding::kUtf8,
                                 &messages, &error))
      << error;
  return messages;
}

TEST(MessageChecksTest, MissingTextsOfTheLanguagesThatAreBuilt) {
  const MessageSet stops_early = Parsed(
      "[1]\nENGLISH=\"1\"\nFRENCH=\"1\"\nGERMAN=\"1\"\n[2]\nENGLISH=\"2\"\n"
      "GERMAN=\"2\"\n[3]\nENGLISH=\"3\"\n");
  const MessageSet gaps = Parsed(
      "[1]\nENGLISH=\"1\"\nFRENCH=\"1\"\n[2]\nENGLISH=\"%s\"\n[3]\nENGLISH=\"3\"\n"
      "[4]\nENGLISH=\"%s\"\nFRENCH=\"4\"\n[5]\nENGLISH=\"5\"\n");
  const MessageSet no_english =
      Parsed("[1]\nFRENCH=\"1\"\nGERMAN=\"1\"\n[2]\nFRENCH=\"2\"\nGERMAN=\"2\"\n");
  // Eleven messages; FRENCH from message |french_from| to |french_to|.
  auto eleven = [](int french_from, int french_to) {
    std::string source;
    for (int n = 1; n <= 11; ++n) {
      source += "[" + std::to_string(n) + "]\nENGLISH=\"e\"\n";
      if (n >= french_from && n <= french_to) source += "FRENCH=\"f\"\n";
    }
    return Parsed(source);
  };
  const MessageSet no_eleven = eleven(1, 10);
  const MessageSet no_nine_to_eleven = eleven(1, 8);
  const struct {
    const char* label;
    const MessageSet& messages;
    strings::LanguageCode language;
    Lines found;
  } cases[] = {
      {"every language", stops_early, 0,
       {"s.txt:5: FRENCH has no text for messages 2 to 3; the updater shows "
        "them empty",
        "s.txt:8: GERMAN has no text for message 3; the updater shows it "
        "empty"}},
      {"one language, complete", stops_early, 1, {}},
      {"one language, short", stops_early, 3,
       {"s.txt:5: FRENCH has no text for messages 2 to 3; the updater shows "
        "them empty"}},
      {"gaps in the middle and at the end", gaps, 0,
       {"s.txt:4: FRENCH has no text for messages 2 to 3; the updater shows "
        "them empty",
        "s.txt:11: FRENCH has no text for message 5; the updater shows it "
        "empty"}},
      {"no ENGLISH", no_english, 0,
       {"s.txt: ENGLISH has no texts; a language without texts of its own "
        "shows the ENGLISH ones, so the updater would show it empty"}},
      {"one language without ENGLISH", no_english, 4, {}},
      {"message 11 alone", no_eleven, 0,
       {"s.txt:31: FRENCH has no text for message 11; the updater shows its "
        "built-in English text instead, under a FRENCH caption"}},
      {"a run up to message 11", no_nine_to_eleven, 0,
       {"s.txt:25: FRENCH has no text for messages 9 to 11; the updater shows "
        "them empty, and message 11 in its built-in English text"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MissingTexts("s.txt", c.messages, c.language), c.found) << c.label;
  }
  // A gap has no % sequences to compare.
  EXPECT_EQ(PercentMismatches("s.txt", gaps),
            (Lines{"s.txt:10: the FRENCH text of message 4 has the % sequences "
                   "none, the ENGLISH text \"%s\""}));
}

TEST(MessageChecksTest, PercentSequences) {
  const struct {
    const char* text;
    Lines sequences;
  } cases[] = {
      {"%s was not found.", {"%s"}},
      {"%%GAME_PATH%% is 100%% %-5.2ld%I64u", {"%-5.2ld", "%I64u"}},
      {"100%", {"%"}},
      {"%*d and % d", {"%*d", "% d"}},
      {"none", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentSequences(c.text), c.sequences) << c.text;
}

TEST(MessageChecksTest, TranslationsWhosePercentSequencesDifferFromEnglish) {
  const MessageSet messages = Parsed(
      "[1]\nENGLISH=\"%s was not found.\"\nFRENCH=\"%s est introuvable.\"\n"
      "GERMAN=\"%d wurde nicht gefunden.\"\nSPANISH=\"No se encontr\xC3\xB3.\"\n"
      "[2]\nENGLISH=\"Done: %%GAME_PATH%%\"\nFRENCH=\"Fini : %%GAME_PATH%% %s\"\n");
  EXPECT_EQ(PercentMismatches("s.txt", messages),
            (Lines{"s.txt:4: the GERMAN text of message 1 has the % sequences "
                   "\"%d\", the ENGLISH text \"%s\"",
                   "s.txt:5: the SPANISH text of message 1 has the % sequences "
                   "none, the ENGLISH text \"%s\"",
                   "s.txt:8: the FRENCH text of message 2 has the % sequences "
                   "\"%s\", the ENGLISH text none"}));
}

}  // namespace
}  // namespace strings_tool
