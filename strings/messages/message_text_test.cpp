/*
 * Checks MessageText against a small table set up by hand, and the bounds of StringTable::SetText
 * and GetText. The fixture fills column 0 with three entries and column 2 with one, so changing
 * currentLanguage alone decides which text, if any, comes back. Token expansion reads the
 * process-wide script variables and reports an absent one through the fake dialog.
 */
#include "strings/messages/message_text.h"

#include <gtest/gtest.h>

#include "testing/fake_platform.h"
#include "updater/script_variables.h"

namespace strings {
namespace {

class MessageTextTest : public ::testing::Test {
 protected:
  MessageTextTest() {
    ResetMessages();
    updater::ScriptVariables.Clear();
    messageTable.SetText(1, 0, "Update");
    messageTable.SetText(2, 0, "%%GAME_PATH%% is missing");
    // A stored empty text, which MessageText gives back just like a missing message.
    messageTable.SetText(3, 0, "");
    messageTable.SetText(1, 2, "Mise a jour");
  }
  ~MessageTextTest() override {
    ResetMessages();
    updater::ScriptVariables.Clear();
  }
  fakes::FakePlatform fake;
};

TEST_F(MessageTextTest, LooksUpTheCurrentLanguagesColumn) {
  EXPECT_EQ(MessageText(1), "Update");
  currentLanguage = 3;
  EXPECT_EQ(MessageText(1), "Mise a jour");
  EXPECT_EQ(MessageText(2), "");  // no fall-back for single entries
  currentLanguage = 2;
  EXPECT_EQ(MessageText(1), "");  // an empty column
}

TEST_F(MessageTextTest, MissingMessagesAreEmpty) {
  // Numbers below 1, the one just past the three entries, and one far beyond.
  for (int n : {0, -1, 4, 1000}) EXPECT_EQ(MessageText(n), "") << n;
  EXPECT_EQ(MessageText(3), "");
  currentLanguage = 0;  // column 255: none
  EXPECT_EQ(MessageText(1), "");
  // Language 21 gives column 20, one past the last column, 19.
  currentLanguage = 21;
  EXPECT_EQ(MessageText(1), "");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(MessageTextTest, ExpandsTokensInACopy) {
  updater::ScriptVariables.Set("GAME_PATH", "C:\\Game");
  EXPECT_EQ(MessageText(2), "C:\\Game is missing");
  // The stored text keeps its token, so a later call can expand it with another value.
  EXPECT_EQ(*messageTable.GetText(2, 0), "%%GAME_PATH%% is missing");
}

TEST_F(MessageTextTest, AnAbsentTokenShowsItsBoxAndStays) {
  EXPECT_EQ(MessageText(2), "%%GAME_PATH%% is missing");
  ASSERT_EQ(fake.dialog.Boxes().size(), 1u);
  EXPECT_EQ(fake.dialog.Boxes()[0].text, "Token GAME_PATH not found!");
}

TEST(StringTableTest, SetTextReplacesOrAppendsOnly) {
  StringTable table;
  // The column is empty, so only position 1 could be appended.
  table.SetText(2, 0, "gap");  // beyond count + 1: nothing
  table.SetText(1, 0, "a");
  table.SetText(2, 0, "b");
  table.SetText(1, 0, "A");
  table.SetText(1, 20, "no column");
  table.SetText(0, 0, "no position");
  EXPECT_EQ(table.Count(0), 2);
  EXPECT_EQ(*table.GetText(1, 0), "A");
  EXPECT_EQ(*table.GetText(2, 0), "b");
  EXPECT_EQ(table.GetText(3, 0), std::nullopt);
  EXPECT_EQ(table.GetText(1, 20), std::nullopt);
  EXPECT_EQ(table.GetText(1, -1), std::nullopt);
}

}  // namespace
}  // namespace strings
