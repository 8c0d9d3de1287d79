#include "strings/messages/string_table.h"

#include <gtest/gtest.h>

namespace strings {
namespace {

std::string Column(const StringTable& table, int32_t col) {
  std::string texts;
  for (int32_t p = 1; p <= table.Count(col); ++p) {
    texts += table.GetText(p, col).value_or("?") + ";";
  }
  return texts;
}

TEST(StringTableFilling, SetTextReplacesOrAppendsOnly) {
  StringTable table;
  table.SetText(2, 0, "skipped");
  table.SetText(1, 0, "a");
  table.SetText(2, 0, "b");
  table.SetText(1, 0, "A");
  table.SetText(0, 0, "none");
  table.SetText(4, 0, "none");
  table.SetText(3, 0, nullptr);
  table.SetText(1, 20, "no such column");
  table.SetText(1, -1, "no such column");
  EXPECT_EQ(Column(table, 0), "A;b;;");
}

TEST(StringTableFilling, InsertTextClampsItsPosition) {
  StringTable table;
  table.InsertText(5, 3, "c");
  table.InsertText(0, 3, "a");
  table.InsertText(2, 3, "b");
  table.InsertText(-7, 3, "first");
  table.InsertText(99, 3, "last");
  EXPECT_EQ(Column(table, 3), "first;a;b;c;last;");
}

TEST(StringTableFilling, CommentsAreKeptOrDroppedPerEntry) {
  StringTable table;
  table.InsertText(1, 0, "a");
  EXPECT_EQ(table.GetComment(1, 0), std::nullopt);
  table.SetComment(1, 0, "");
  EXPECT_EQ(table.GetComment(1, 0), "");
  table.SetComment(2, 0, "no entry");
  EXPECT_EQ(table.Count(0), 1);
  table.SetText(1, 0, "A");
  EXPECT_EQ(table.GetComment(1, 0), "") << "a new text keeps the comment";
  table.SetComment(1, 0, nullptr);
  EXPECT_EQ(table.GetComment(1, 0), std::nullopt);
  EXPECT_EQ(Column(table, 0), "A;");
}

}  // namespace
}  // namespace strings
