/*
 * Writes small resource files, loads them through LoadMessageTable and checks the columns of the
 * process-wide messageTable. A test builds the bytes with IffImage, stores them as Strings.iff in
 * its scratch folder and then loads; a test of another load column sets currentLanguage before
 * that. An accepted file must also fill the columns without texts of their own, and later changes
 * must stay in one column. A refused file must leave column 0 empty and its own bytes as they
 * were.
 */
#include "strings/messages/message_file.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"
#include "strings/iff/testing/str_data.h"
#include "strings/messages/language.h"
#include "strings/messages/message_text.h"

namespace strings {
namespace {

using iff_testing::IffImage;
using iff_testing::StrLanguages;
using iff_testing::StrList;

class MessageFileTest : public ::testing::Test {
 protected:
  // The table and the current language outlive a test, so both are reset on either side of it;
  // language 4 left over from one test would move the load column of the next.
  MessageFileTest() { ResetMessages(); }
  ~MessageFileTest() override { ResetMessages(); }

  static std::string Text(int p, int col) {
    const std::optional<std::string_view> text = messageTable.GetText(p, col);
    return text ? std::string(*text) : "<none>";
  }

  iff_testing::ScratchFolder folder;
};

TEST_F(MessageFileTest, LoadsEveryLanguageAndFillsTheOthersFromColumn0) {
  IffImage image;
  image.Add("STR#", 1, StrList({"wrong id"}));
  // Languages count from 1 and columns from 0, so "un" with language 3 goes to column 2. That
  // column then has one entry where column 0 has two.
  image.Add("STR#", 0,
            StrLanguages({{1, "one", ""}, {1, "two", ""}, {3, "un", ""}}),
            0x0010, "Messages");
  image.AddMap();
  ASSERT_TRUE(image.WriteFile("Strings.iff"));
  ASSERT_TRUE(LoadMessageTable());
  EXPECT_EQ(Text(1, 0), "one");
  EXPECT_EQ(Text(2, 0), "two");
  EXPECT_EQ(Text(1, 2), "un");
  EXPECT_EQ(Text(2, 2), "<none>") << "no fallback for single entries";
  for (int32_t col : {1, 3, 11, 19}) {
    EXPECT_EQ(Text(1, col), "one") << col;
    EXPECT_EQ(Text(2, col), "two") << col;
  }
  EXPECT_EQ(messageTable.GetComment(1, 1), std::nullopt) << "not copied";
  EXPECT_EQ(folder.Read("Strings.iff"), image.Bytes()) << "never written";
}

// The other columns hold copies: a later change of one column shows in no
// other, and a copied column never takes the comments of column 0.
TEST_F(MessageFileTest, FilledColumnsChangeApartFromColumn0) {
  IffImage image;
  image.Add("STR#", 0,
            StrLanguages({{1, "one", "first"}, {1, "two", ""}, {3, "un", ""}}));
  ASSERT_TRUE(image.WriteFile("Strings.iff"));
  ASSERT_TRUE(LoadMessageTable());
  messageTable.SetText(1, 0, "ONE");
  // Column 1 shares its entries with the other filled columns until this call gives it a copy. In
  // the next call 3 is count + 1, so column 3 alone gains an entry.
  messageTable.SetText(2, 1, "deux");
  messageTable.SetText(3, 3, "three");
  messageTable.SetComment(1, 4, "own");
  const std::string columns[][3] = {{"ONE", "two", "<none>"},
                                    {"one", "deux", "<none>"},
                                    {"un", "<none>", "<none>"},
                                    {"one", "two", "three"},
                                    {"one", "two", "<none>"},
                                    {"one", "two", "<none>"}};
  for (int col = 0; col < 6; ++col) {
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(Text(p, col), columns[col][p - 1]) << col << " " << p;
    }
  }
  EXPECT_EQ(messageTable.GetComment(1, 0), "first");
  EXPECT_EQ(messageTable.GetComment(1, 1), std::nullopt);
  EXPECT_EQ(messageTable.GetComment(1, 3), std::nullopt);
  EXPECT_EQ(messageTable.GetComment(1, 4), "own");
  // Entry 2 has an empty comment in column 0, not an absent one, so std::nullopt here shows that
  // column 4 dropped those comments when it got entries of its own.
  EXPECT_EQ(messageTable.GetComment(2, 4), std::nullopt);
}

TEST_F(MessageFileTest, BigEndianListIsConverted) {
  IffImage image;
  image.Add("STR#", 0, StrList({"A", "B", "C"}, true), 0x0000);
  ASSERT_TRUE(image.WriteFile("Strings.iff"));
  ASSERT_TRUE(LoadMessageTable());
  EXPECT_EQ(Text(3, 0), "C");
  EXPECT_EQ(Text(3, 7), "C");
}

TEST_F(MessageFileTest, LoadColumnIsTheLanguageCurrentAtLoad) {
  IffImage image;
  image.Add("STR#", 0, StrList({"A"}));
  ASSERT_TRUE(image.WriteFile("Strings.iff"));
  // Set before the load, because the load column is taken when the table is set up: language 4
  // gives column 3.
  currentLanguage = 4;
  ASSERT_TRUE(LoadMessageTable());
  EXPECT_EQ(Text(1, 3), "A");
  EXPECT_EQ(Text(1, 0), "A");
}

TEST_F(MessageFileTest, FileWithoutItsMessagesIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a resource file", "just text"},
      {"empty resource file", IffImage().Bytes()},
      {"only another id",
       [] {
         IffImage image;
         image.Add("STR#", 1, StrList({"A"}));
         return image.Bytes();
       }()},
      {"only a variant",
       [] {
         IffImage image;
         image.Add("STR#", 0, StrList({"A"}), 0x0510);
         return image.Bytes();
       }()},
      {"data past the end of the file",
       [] {
         IffImage image;
         image.Add("STR#", 0, StrList({"A"}));
         std::string bytes = image.Bytes();
         return bytes.substr(0, bytes.size() - 1);
       }()},
      {"a map naming a header whose size is the least 32-bit number",
       [] {
         iff_testing::Resource damaged;
         damaged.type = iff_testing::TypeCode("STR#");
         damaged.flags = 0x0010;
         damaged.name = "Messages";
         damaged.data = StrList({"one", "two", "three"});
         damaged.data.resize(57);
         // Subtracting even 1 from this size overflows 32 bits, so a bounds check that computes
         // with it before testing its sign would go wrong.
         damaged.size_field = std::numeric_limits<int32_t>::min();
         IffImage image;
         image.Add(damaged);
         image.AddMap();
         // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a lambda that
         // returns a value.
         EXPECT_EQ(image.Bytes().size(), 319u);
         return image.Bytes();
       }()},
  };
  for (const Case& c : cases) {
    {
      // "wb" cuts off the file of the case before, and the close writes out the buffered bytes
      // before the load reads them.
      std::FILE* out = std::fopen("Strings.iff", "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
      std::fclose(out);
    }
    EXPECT_FALSE(LoadMessageTable()) << c.what;
    EXPECT_EQ(messageTable.Count(0), 0) << c.what;
    EXPECT_EQ(folder.Read("Strings.iff"), c.bytes) << c.what;
  }
}

TEST_F(MessageFileTest, MissingFileIsRefusedAndNotCreated) {
  EXPECT_FALSE(LoadMessageTable());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
}  // namespace strings
