/*
 * Fills string tables by hand, with no resource behind them, and checks order, counts and comments
 * after inserts and changes at good and bad positions. Column joins the texts of one column, each
 * with a semicolon, so that one comparison covers both content and order.
 */
#include "strings/messages/string_table.h"

#include <gtest/gtest.h>

namespace strings {
namespace {

std::string Column(const StringTable& table, int col) {
  std::string texts;
  for (int p = 1; p <= table.Count(col); ++p)
    texts += std::string(*table.GetText(p, col)) + ";";
  return texts;
}

TEST(StringTableFilling, InsertTextClampsItsPosition) {
  StringTable table;
  // Positions below 1 go to the front and those past the end append: 5 in the empty column stores
  // its first entry, 99 after four entries the fifth.
  table.InsertText(5, 3, "c");
  table.InsertText(0, 3, "a");
  table.InsertText(2, 3, "b");
  table.InsertText(-7, 3, "first");
  table.InsertText(99, 3, "last");
  table.InsertText(1, 20, "no such column");
  table.InsertText(1, -1, "no such column");
  EXPECT_EQ(Column(table, 3), "first;a;b;c;last;");
  EXPECT_EQ(table.GetComment(1, 3), std::nullopt);
}

TEST(StringTableFilling, CommentsAreKeptOrDroppedPerEntry) {
  StringTable table;
  table.InsertText(1, 0, "a");
  table.SetComment(1, 0, std::string());
  ASSERT_NE(table.GetComment(1, 0), std::nullopt) << "an empty comment is one";
  EXPECT_EQ(*table.GetComment(1, 0), "");
  table.SetComment(2, 0, std::string("no entry"));
  table.SetComment(0, 0, std::string("no entry"));
  EXPECT_EQ(table.Count(0), 1);
  table.SetText(1, 0, "A");
  EXPECT_NE(table.GetComment(1, 0), std::nullopt)
      << "a new text keeps the comment";
  table.SetComment(1, 0, std::nullopt);
  EXPECT_EQ(table.GetComment(1, 0), std::nullopt);
  EXPECT_EQ(table.GetComment(1, 20), std::nullopt);
  EXPECT_EQ(Column(table, 0), "A;");
}

}  // namespace
}  // namespace strings
