/*
 * Feeds STR# data of each form to ReadStrForms and compares the resulting table as one line of
 * text. Read fills a fresh table and Render writes out its columns, so a case covers texts,
 * comments, order and column at once. Data cut short at every length must give less than the
 * whole, with the complete entries kept.
 */
#include "strings/messages/str_forms.h"

#include <string>

#include <gtest/gtest.h>

#include "strings/iff/testing/str_data.h"
#include "strings/messages/language.h"
#include "strings/messages/string_table.h"

namespace strings {
namespace {

using iff_testing::StrCounted;
using iff_testing::StrLanguages;
using iff_testing::StrList;
using iff_testing::StrListWithComments;

// The filled columns as "col:text/comment,text,...|" (no comment: no slash).
std::string Render(const StringTable& table) {
  std::string out;
  for (int col = 0; col < kLanguageCount; ++col) {
    if (table.Count(col) == 0) continue;
    out += std::to_string(col) + ":";
    for (int p = 1; p <= table.Count(col); ++p) {
      out += *table.GetText(p, col);
      // An empty comment still prints its slash, so "B/" has a comment and "B" has none.
      if (const auto comment = table.GetComment(p, col)) {
        out += "/" + std::string(*comment);
      }
      out += p < table.Count(col) ? "," : "|";
    }
  }
  return out;
}

// Takes the data by value because ReadStrForms replaces bytes of counted texts in place.
std::string Read(std::string data, uint8_t load_column) {
  StringTable table;
  ReadStrForms(data.data(), static_cast<int32_t>(data.size()), load_column,
               table);
  return Render(table);
}

TEST(StrForms, EachFormFillsItsColumns) {
  struct Case {
    const char* what;
    // Numbering restarts at 1 when the column changes, and entries are inserted: for languages 1,
    // 3, 1 with A, X, B, the text B enters column 0 at position 1 and pushes A down. The fallback
    // counts language 1 on its own, so load column 2 gets A,B while column 0 holds B,A. A skipped
    // language does not restart the numbering.
    std::string data;
    uint8_t load_column;
    std::string expected;
  } cases[] = {
      {"list", StrList({"A", "B", "C"}), 0, "0:A,B,C|"},
      {"list, load column 2", StrList({"A", "B"}), 2, "0:A,B|2:A,B|"},
      {"list with comments", StrListWithComments({{"A", "a"}, {"B", ""}}), 0,
       "0:A/a,B/|"},
      {"list with comments, load column 4",
       StrListWithComments({{"A", "a"}}), 4, "0:A/a|4:A/a|"},
      {"languages", StrLanguages({{1, "A", ""}, {1, "B", "b"}, {3, "C", "c"}}),
       0, "0:A/,B/b|2:C/c|"},
      {"languages, column met again restarts",
       StrLanguages({{1, "A", ""}, {3, "X", ""}, {1, "B", ""}}), 0,
       "0:B/,A/|2:X/|"},
      {"languages, byte 0 is the load column",
       StrLanguages({{0, "L", "l"}, {2, "U", ""}}), 5, "1:U/|5:L/l|"},
      {"languages, fallback to language 1",
       StrLanguages({{1, "A", "a"}, {4, "D", "d"}, {1, "B", "b"}}), 2,
       "0:B/b,A/a|2:A/a,B/b|3:D/d|"},
      {"languages above 20 are skipped",
       StrLanguages({{1, "A", ""}, {21, "X", ""}, {255, "Y", ""}, {1, "B", ""},
                     {20, "K", ""}}),
       0, "0:A/,B/|19:K/|"},
      {"counted texts", StrCounted({"it\xD5s", "\xA1k", ""}), 0,
       "0:it's,ok,|"},
      {"counted texts, load column 1", StrCounted({"a"}), 1, "0:a|1:a|"},
      {"form below -3", std::string("\xFC\xFF\x01\x00" "A\0", 6), 0, ""},
      {"negative count", std::string("\xFF\xFF\xFF\xFF" "A\0", 6), 0, ""},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Read(c.data, c.load_column), c.expected) << c.what;
  }
}

TEST(StrForms, BigEndianListAfterConversionIsThePlainList) {
  // Flags without 0x0010 and first bytes FF FF 00 03: after the conversion
  // the list has three texts.
  std::string data = StrList({"A", "B", "C"}, true);
  ASSERT_EQ(data.substr(0, 4), std::string("\xFF\xFF\x00\x03", 4));
  // Does by hand what the conversion does to the count: 00 03 becomes 03 00, read as 3. The form
  // FF FF is the same in both orders.
  std::swap(data[2], data[3]);
  EXPECT_EQ(Read(data, 0), "0:A,B,C|");
}

// Data that ends inside a field or a text: the entries read before stay,
// nothing past the end is read (the sanitizers watch the copies).
TEST(StrForms, ReadingStopsAtTheEndOfTheData) {
  std::string list = StrList({"AB", "C"});
  std::string languages = StrLanguages({{1, "A", "a"}, {2, "B", "b"}});
  std::string counted = StrCounted({"ab", "c"});
  std::string comments = StrListWithComments({{"A", "a"}, {"B", "b"}});
  for (const std::string& whole : {list, languages, counted, comments}) {
    std::string full = Read(whole, 0);
    for (size_t size = 0; size < whole.size(); ++size) {
      // A cut gives a first part of what the whole gives.
      std::string partial = Read(whole.substr(0, size), 0);
      // Strictly less, because the last entry of each form needs the very last byte: a closing
      // NUL, or the final byte of a counted text.
      EXPECT_LT(partial.size(), full.size()) << size;
    }
  }
  EXPECT_EQ(Read(list.substr(0, list.size() - 1), 0), "0:AB|");
  EXPECT_EQ(Read(languages.substr(0, languages.size() - 1), 0), "0:A/a|");
  EXPECT_EQ(Read(counted.substr(0, counted.size() - 1), 0), "0:ab|");
  // The text B is whole, but its comment has lost the NUL; an entry is stored only when both were
  // read.
  EXPECT_EQ(Read(comments.substr(0, comments.size() - 1), 0), "0:A/a|");
}

}  // namespace
}  // namespace strings
