#include "tools/strings/message_checks.h"

#include <gtest/gtest.h>

namespace strings_tool {
namespace {

using Lines = std::vector<std::string>;

// The file name s.txt matters only for parse errors here; the checks are given it again by each
// test.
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
  // Messages 1 to |count|; FRENCH lacks those from |first| to |last|.
  auto french_lacks = [](int count, int first, int last) {
    std::string source;
    for (int n = 1; n <= count; ++n) {
      source += "[" + std::to_string(n) + "]\nENGLISH=\"e\"\n";
      if (n < first || n > last) source += "FRENCH=\"f\"\n";
    }
    return Parsed(source);
  };
  const MessageSet no_eleven = french_lacks(11, 11, 11);
  const MessageSet no_nine_to_eleven = french_lacks(11, 9, 11);
  // The updater's own boxes from 12 to 21 have built-in English texts too.
  const MessageSet no_twelve = french_lacks(21, 12, 12);
  const MessageSet no_twelve_to_twentyone = french_lacks(21, 12, 21);
  const MessageSet no_nine_to_twentyfive = french_lacks(25, 9, 25);
  const MessageSet no_twentyone_to_twentytwo = french_lacks(25, 21, 22);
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
      {"message 12 alone", no_twelve, 0,
       {"s.txt:34: FRENCH has no text for message 12; the updater shows its "
        "built-in English text instead, under a FRENCH caption"}},
      {"messages 12 to 21", no_twelve_to_twentyone, 0,
       {"s.txt:34: FRENCH has no text for messages 12 to 21; the updater "
        "shows their built-in English texts instead, under a FRENCH "
        "caption"}},
      {"a run across them", no_nine_to_twentyfive, 0,
       {"s.txt:25: FRENCH has no text for messages 9 to 25; the updater shows "
        "them empty, and messages 11 to 21 in their built-in English texts"}},
      {"a run from the last of them", no_twentyone_to_twentytwo, 0,
       {"s.txt:61: FRENCH has no text for messages 21 to 22; the updater "
        "shows them empty, and message 21 in its built-in English text"}},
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
  // The second case holds doubled signs next to real sequences, and a length and a size that
  // belong to the sequence. In the third, a sign at the very end has no letter and counts as "%".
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
