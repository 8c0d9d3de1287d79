#include <gtest/gtest.h>

#include <string>

#include "platform/win32_values.h"
#include "strings/messages/language.h"
#include "updater/script_fixture.h"

namespace updater {
namespace {

constexpr char kKey[] = "SOFTWARE\\Maker\\Game";

class EditionCommandsTest : public ScriptFixture {};

TEST_F(EditionCommandsTest, Sku3EnglishSwitchesToUkEnglish) {
  fake.registry.AddKey(kKey);
  ScriptVariables.Set("SKU", "3");
  ScriptVariables.Set("LANG", "USEnglish");
  EXPECT_TRUE(
      RunScriptText("[patchsku3english] '%%SKU%%' '%%LANG%%' "
                    "'SOFTWARE\\Maker\\Game' 'Language'"));
  EXPECT_EQ(strings::currentLanguage, strings::kUkEnglish);
  const auto written = fake.registry.Get(kKey, "Language");
  ASSERT_TRUE(written.has_value());
  // The stored data includes the terminating null: nine letters and one null make 10 bytes. The
  // explicit length keeps that null, which a std::string built from the literal alone would drop.
  EXPECT_EQ(written->data, std::string("UKEnglish\0", 10));
}

TEST_F(EditionCommandsTest, Sku3EnglishLeavesOtherEditionsAlone) {
  fake.registry.AddKey(kKey);
  // Each pair misses '3' 'USEnglish' in one point: the language, the edition, the letter case, or
  // a blank inside the quotes. The command compares exact text and trims nothing.
  for (const char* arguments : {"'3' 'UKEnglish'", "'4' 'USEnglish'",
                                "'3' 'usenglish'", "' 3' 'USEnglish'"}) {
    EXPECT_TRUE(RunScriptText(std::string("[patchsku3english] ") + arguments +
                              " 'SOFTWARE\\Maker\\Game' 'Language'"));
    EXPECT_EQ(strings::currentLanguage, 1) << arguments;
    EXPECT_FALSE(fake.registry.Get(kKey, "Language").has_value()) << arguments;
  }
}

class ChineseEditionTest : public ScriptFixture {
 protected:
  ChineseEditionTest() {
    fake.files.AddFile("C:\\Games\\Qorvanel\\game.exe", "exe");
    ScriptVariables.Set("GAME_PATH", "C:\\Games\\Qorvanel\\");
    ScriptVariables.Set("SKU", "6");
    strings::currentLanguage = strings::kTraditionalChinese;
  }
};

// [set] records GAME_PATH between the two commands. The temporary path is the text before the
// folder name plus the temporary name, so the closing backslash is gone until the after command
// puts the saved text back.
TEST_F(ChineseEditionTest, TheFolderIsPatchedUnderATemporaryNameAndReturns) {
  EXPECT_TRUE(RunScriptText(
      "[patchsku6chinesebefore]\r\n"
      "[set] '%%DURING%%' '%%GAME_PATH%%'\r\n"
      "[copy] '%%GAME_PATH%%\\game.exe' '%%GAME_PATH%%\\copy.exe'\r\n"
      "[patchsku6chineseafter]"));
  EXPECT_EQ(Variable("DURING"), "C:\\Games\\BrightvalePatchingTemp");
  EXPECT_EQ(Variable("GAME_PATH"), "C:\\Games\\Qorvanel\\");
  EXPECT_EQ(fake.files.Contents("C:\\Games\\Qorvanel\\copy.exe"), "exe");
  EXPECT_FALSE(fake.files.Exists("C:\\Games\\BrightvalePatchingTemp"));
}

// A stop between the two, such as a failed patch, puts the folder back
// under the name that the registry and the game's shortcuts know; the
// failure box then says that the game was not changed.
TEST_F(ChineseEditionTest, AStopBetweenPutsTheFolderBack) {
  for (int n = 1; n <= 21; ++n)  // in the language of the edition
    strings::messageTable.SetText(n, strings::kTraditionalChinese - 1,
                                  "M" + std::to_string(n));
  for (const char* stop : {"[writetest] 'missing'",
                           "[execorstop] 'patchcon p.patch \"%%GAME_PATH%%\"'"}) {
    fake.programs.ends_with = 5;  // a file of neither version
    EXPECT_FALSE(RunScriptText(std::string("[patchsku6chinesebefore]\r\n") +
                               stop + "\r\n[patchsku6chineseafter]"))
        << stop;
    EXPECT_EQ(fake.files.Contents("C:\\Games\\Qorvanel\\game.exe"), "exe") << stop;
    EXPECT_FALSE(fake.files.Exists("C:\\Games\\BrightvalePatchingTemp")) << stop;
    ScriptVariables.Set("GAME_PATH", "C:\\Games\\Qorvanel\\");
  }
  EXPECT_EQ(Boxes().back(), "M4|M15\n\nM20|48");
}

TEST_F(ChineseEditionTest, AStopAfterAFailedRenameMovesNothing) {
  fake.files.AddFolder("C:\\Games\\BrightvalePatchingTemp");  // in the way
  EXPECT_FALSE(RunScriptText("[patchsku6chinesebefore]\r\n[writetest] 'missing'"));
  EXPECT_TRUE(fake.files.Exists("C:\\Games\\Qorvanel\\game.exe"));
  EXPECT_TRUE(fake.files.Exists("C:\\Games\\BrightvalePatchingTemp"));
}

TEST_F(ChineseEditionTest, OtherEditionsAndLanguagesChangeNothing) {
  const struct {
    const char* sku;  // null: not set
    strings::LanguageCode language;
  } cases[] = {{"5", 18}, {"6", 17}, {nullptr, 18}};
  for (const auto& c : cases) {
    ScriptVariables.Clear();
    ScriptVariables.Set("GAME_PATH", "C:\\Games\\Qorvanel\\");
    if (c.sku != nullptr) ScriptVariables.Set("SKU", c.sku);
    strings::currentLanguage = c.language;
    EXPECT_TRUE(RunScriptText("[patchsku6chinesebefore]"));
    EXPECT_EQ(Variable("GAME_PATH"), "C:\\Games\\Qorvanel\\");
    EXPECT_EQ(Variable("SKU"), c.sku != nullptr ? c.sku : "");  // created
    EXPECT_TRUE(fake.files.Exists("C:\\Games\\Qorvanel\\game.exe"));
  }
  EXPECT_TRUE(fake.files.Changes().empty());
}

// The first after command finds no move noted. The before command then finds no Qorvanel in
// GAME_PATH and returns before noting one, so the second after command has nothing to undo either.
TEST_F(ChineseEditionTest, AfterWithoutAMoveDoesNothing) {
  ScriptVariables.Set("GAME_PATH", "C:\\Games\\Other\\");
  EXPECT_TRUE(
      RunScriptText("[patchsku6chineseafter]\r\n[patchsku6chinesebefore]\r\n["
                    "patchsku6chineseafter]"));
  EXPECT_EQ(Variable("GAME_PATH"), "C:\\Games\\Other\\");
  EXPECT_TRUE(fake.files.Changes().empty());
}

TEST_F(ChineseEditionTest, AFailedRenameStillChangesGamePath) {
  fake.files.AddFolder("C:\\Games\\BrightvalePatchingTemp");  // in the way
  EXPECT_TRUE(RunScriptText("[patchsku6chinesebefore]"));
  EXPECT_EQ(Variable("GAME_PATH"), "C:\\Games\\BrightvalePatchingTemp");
  EXPECT_TRUE(fake.files.Exists("C:\\Games\\Qorvanel\\game.exe"));
}

class PatchWebTest : public ScriptFixture {};

TEST_F(PatchWebTest, PlacesTheTemplatesOfTheCurrentLanguage) {
  fake.files.AddFile("C:\\Package\\res\\USENGLISH\\navigation.html", "nav");
  fake.files.AddFolder("C:\\Game\\UserData\\Web Templates\\French");
  ScriptVariables.Set("GAME_PATH", "C:\\Game");
  // With French chosen, the file from the USENGLISH resources lands in the French folder. The
  // second [patchweb] has an empty argument and returns before any template work.
  EXPECT_TRUE(RunScriptText(
      "[setlanguage] 'french'\r\n[patchweb] '%%GAME_PATH%%'\r\n[patchweb] ''"));
  EXPECT_EQ(fake.files.Contents(
                "C:\\Game\\UserData\\Web Templates\\French\\navigation.html"),
            "nav");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

}  // namespace
}  // namespace updater
