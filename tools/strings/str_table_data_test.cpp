/*
 * Checks the encoder byte for byte against independently built STR# data, and the decoder by
 * comparing messages language by language. Decoding is tested on tables that the encoder would not
 * write, such as a language in two separate runs, and a last test passes every form through
 * decode, encode and decode again.
 */
#include "tools/strings/str_table_data.h"

#include <gtest/gtest.h>

#include "strings/iff/testing/str_data.h"

namespace strings_tool {
namespace {

using iff_testing::LanguageEntry;
using Texts = std::vector<std::string>;

// Joins text and comment so that one comparison covers both; an entry without a comment ends in a
// bare bar.
Texts TextsOf(const MessageSet& messages, int code) {
  Texts texts;
  for (const MessageEntry& entry : messages.languages[code]) {
    texts.push_back(entry.text + "|" + entry.comment);
  }
  return texts;
}

// Language 4 is filled before 3 and the rest have no texts, so the tests show that output goes by
// language code and that empty languages add nothing.
MessageSet Sample() {
  MessageSet messages;
  messages.languages[1] = {{"One", "c1"}, {"Two", ""}};
  messages.languages[4] = {{"Eins", "c1"}};
  messages.languages[3] = {{"Un", ""}, {"Deux", "c2"}};
  return messages;
}

TEST(StrTableDataTest, EveryLanguageInRunsOfItsOwn) {
  std::string data;
  std::string error;
  ASSERT_TRUE(EncodeStrTable(Sample(), StrForm::kLanguages, 1, &data, &error));
  EXPECT_EQ(data, iff_testing::StrLanguages({{1, "One", "c1"},
                                             {1, "Two", ""},
                                             {3, "Un", ""},
                                             {3, "Deux", "c2"},
                                             {4, "Eins", "c1"}}));
  // Decoding must restore the comments too, and leave the languages without texts empty.
  MessageSet read = DecodeStrTable(data);
  for (int code = 1; code <= strings::kLanguageCount; ++code) {
    EXPECT_EQ(TextsOf(read, code), TextsOf(Sample(), code)) << code;
  }
}

TEST(StrTableDataTest, OneLanguageForms) {
  std::string data;
  std::string error;
  // Language 3 is asked for, so the texts of 1 and 4 must be left out of both the count and the
  // strings.
  ASSERT_TRUE(
      EncodeStrTable(Sample(), StrForm::kWithComments, 3, &data, &error));
  EXPECT_EQ(data, iff_testing::StrListWithComments({{"Un", ""}, {"Deux", "c2"}}));
  ASSERT_TRUE(EncodeStrTable(Sample(), StrForm::kList, 1, &data, &error));
  EXPECT_EQ(data, iff_testing::StrList({"One", "Two"}));
  // The list form drops comments, so "One" comes back without its "c1".
  EXPECT_EQ(TextsOf(DecodeStrTable(data), 1), (Texts{"One|", "Two|"}));
}

TEST(StrTableDataTest, TooManyTextsAreRefused) {
  MessageSet messages;
  messages.languages[1].resize(20000);
  // 20000 + 12767 = 32767, exactly the limit, and the limit applies to the sum over languages in
  // this form.
  messages.languages[2].resize(12767);
  std::string data;
  std::string error;
  EXPECT_TRUE(EncodeStrTable(messages, StrForm::kLanguages, 1, &data, &error));
  // One more text in a third language makes 32768.
  messages.languages[3].resize(1);
  EXPECT_FALSE(EncodeStrTable(messages, StrForm::kLanguages, 1, &data, &error));
  EXPECT_EQ(error, "32768 texts; a table holds at most 32767");
  // The same messages fit in a one-language form, because only the single text of language 3 is
  // counted.
  EXPECT_TRUE(EncodeStrTable(messages, StrForm::kList, 3, &data, &error));
}

// What the updater makes of data that another tool wrote: the decoded
// messages are those that the updater shows.
TEST(StrTableDataTest, DecodingFollowsTheUpdater) {
  // A language that comes back restarts its numbering: B is message 1.
  MessageSet read = DecodeStrTable(iff_testing::StrLanguages(
      {{1, "A", ""}, {3, "X", ""}, {1, "B", ""}, {0, "L", "zero"}}));
  // L, stored under code 0, is read as a text of language 1 and keeps its comment. A is not lost
  // when B takes position 1, but comes after the texts of the later run.
  EXPECT_EQ(TextsOf(read, 1), (Texts{"B|", "L|zero", "A|"}));
  EXPECT_EQ(TextsOf(read, 3), (Texts{"X|"}));
  // Counted texts: two bytes are replaced on reading.
  read = DecodeStrTable(iff_testing::StrCounted({"it\xD5s", "m\xA1t"}));
  // Byte D5 is read as an apostrophe and A1 as the letter o.
  EXPECT_EQ(TextsOf(read, 1), (Texts{"it's|", "mot|"}));
  // Another form: no texts.
  EXPECT_EQ(DecodeStrTable(std::string("\xFC\xFF\x01\x00", 4)).MessageCount(), 0);
}

// Whatever form a table was written in, the messages it gives are written
// again as a table that gives the same messages.
TEST(StrTableDataTest, DecodedMessagesEncodeToTheSameMessages) {
  // The first table mixes a returning language with codes 0, 20 and 21, so its first decoding may
  // reorder or drop entries. That is why the second decoding is compared with the first and not
  // with the table.
  const std::string tables[] = {
      iff_testing::StrLanguages({{1, "A", ""},
                                 {3, "X", "x"},
                                 {1, "B", "b"},
                                 {0, "L", ""},
                                 {20, "K", ""},
                                 {21, "skipped", ""}}),
      iff_testing::StrListWithComments({{"T", "c"}, {"", ""}}),
      iff_testing::StrList({"one", "two"}),
      iff_testing::StrCounted({"it\xD5s"}),
  };
  for (const std::string& table : tables) {
    const MessageSet first = DecodeStrTable(table);
    std::string data;
    std::string error;
    // Always the form with every language, even for tables that came in a one-language form, so
    // only the messages have to survive, not the bytes.
    ASSERT_TRUE(EncodeStrTable(first, StrForm::kLanguages, 1, &data, &error));
    const MessageSet second = DecodeStrTable(data);
    for (int code = 1; code <= strings::kLanguageCount; ++code) {
      EXPECT_EQ(TextsOf(second, code), TextsOf(first, code)) << code;
    }
  }
}

}  // namespace
}  // namespace strings_tool
