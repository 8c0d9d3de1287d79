/*
 * Checks on local maps, apart from the process-wide one, that only Get and Set add names and that
 * names differ by case.
 */
#include "updater/script_variables.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(ScriptVariablesTest, LookupLeavesTheMapAloneAndCreatingReadAdds) {
  VariableMap variables;
  EXPECT_EQ(variables.Find("SKU"), nullptr);
  // A second miss shows that the first lookup added nothing.
  EXPECT_EQ(variables.Find("SKU"), nullptr);
  EXPECT_EQ(variables.Get("SKU"), "");
  ASSERT_NE(variables.Find("SKU"), nullptr);
  EXPECT_EQ(*variables.Find("SKU"), "");
}

TEST(ScriptVariablesTest, NamesCompareByteForByte) {
  VariableMap variables;
  variables.Set("GAME_PATH", "C:\\Game");
  variables.Set("game_path", "other");
  variables.Set("", "empty name");
  // Overwrites the first value; "game_path" must keep its own.
  variables.Set("GAME_PATH", "D:\\Game");
  EXPECT_EQ(*variables.Find("GAME_PATH"), "D:\\Game");
  EXPECT_EQ(*variables.Find("game_path"), "other");
  EXPECT_EQ(*variables.Find(""), "empty name");
  variables.Clear();
  EXPECT_EQ(variables.Find("GAME_PATH"), nullptr);
}

}  // namespace
}  // namespace updater
