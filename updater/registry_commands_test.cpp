#include <gtest/gtest.h>

#include "updater/script_fixture.h"

namespace updater {
namespace {

constexpr char kKey[] = "SOFTWARE\\Maker\\Game";

class RegistryCommandsTest : public ScriptFixture {
 protected:
  RegistryCommandsTest() {
    fake.registry.SetString(kKey, "Install Dir", "C:\\Game");
    fake.registry.SetString(kKey, "Version", "2.0");
    fake.registry.SetString(kKey, "Empty", "");
    fake.registry.SetDword(kKey, "Edition", 5);
  }
};

TEST_F(RegistryCommandsTest, ReadCommandsStoreTheValueOrTheirDefault) {
  const struct {
    const char* command;
    const char* value_name;
    const char* stored;
  } cases[] = {
      {"readreg", "Install Dir", "C:\\Game"},
      {"testreg", "Install Dir", "C:\\Game"},
      {"testreg", "Missing", "0"},
      {"testreg", "Empty", "0"},
      {"10readreg", "Version", "2.0"},
      {"10readreg", "Missing", "1.0"},
      {"10readreg", "Empty", "1.0"},
      {"readreg", "Edition", "5"},
  };
  for (const auto& c : cases) {
    // Removes the value stored by the case before, which could otherwise hide a command that
    // stores nothing.
    ScriptVariables.Clear();
    EXPECT_TRUE(RunScriptText(std::string("[") + c.command +
                              "] '%%TARGET%%' 'SOFTWARE\\Maker\\Game' '" +
                              c.value_name + "'"));
    EXPECT_EQ(Variable("TARGET"), c.stored) << c.command << " " << c.value_name;
  }
  // None of these cases shows a box, since a missing or empty value is tried only with the
  // commands that have a default.
  EXPECT_TRUE(fake.dialog.Boxes().empty());
  EXPECT_EQ(fake.registry.OpenKeys(), 0);
}

TEST_F(RegistryCommandsTest, ReadRegStopsWhenThereIsNothingToRead) {
  for (const char* value_name : {"Missing", "Empty"}) {
    ScriptVariables.Set("TARGET", "before");
    EXPECT_FALSE(RunScriptText(
        std::string("[readreg] '%%TARGET%%' 'SOFTWARE\\Maker\\Game' '") +
        value_name + "'\r\n[set] '%%AFTER%%' 'ran'"));
    EXPECT_EQ(Variable("TARGET"), "before");
    // The [set] on the second line was not reached, because readreg stopped the run.
    EXPECT_EQ(Variable("AFTER"), "<absent>");
    // Caption message 4, text message 7, and 48 for the OK button with the warning icon.
    EXPECT_EQ(Boxes().back(), "M4|M7|48");
  }
}

TEST_F(RegistryCommandsTest, ReadCommandsTakeKeyAndValueNameAsWritten) {
  ScriptVariables.Set("KEY", kKey);
  // A key whose name is literally %%KEY%%. If the command expanded its argument, it would read the
  // fixture's key and store C:\Game instead.
  fake.registry.SetString("%%KEY%%", "Install Dir", "literal key");
  EXPECT_TRUE(RunScriptText("[testreg] '%%T%%' '%%KEY%%' 'Install Dir'"));
  EXPECT_EQ(Variable("T"), "literal key");
  EXPECT_TRUE(fake.dialog.Boxes().empty());
}

TEST_F(RegistryCommandsTest, WriteRegExpandsAllThreeArguments) {
  ScriptVariables.Set("KEY", kKey);
  ScriptVariables.Set("NAME", "Patch");
  ScriptVariables.Set("LEVEL", "3");
  // The second command names a key that does not exist: nothing is written or created, no error is
  // raised, and the script goes on to the [set].
  EXPECT_TRUE(
      RunScriptText("[writereg] '%%KEY%%' '%%NAME%%' 'level %%LEVEL%%'\r\n"
                    "[writereg] 'SOFTWARE\\Nowhere' 'Patch' 'x'\r\n"
                    "[set] '%%AFTER%%' 'ran'"));
  const auto written = fake.registry.Get(kKey, "Patch");
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->type, platform::kRegSz);
  // Seven characters and the terminator make the eight bytes.
  EXPECT_EQ(written->data, std::string("level 3\0", 8));
  EXPECT_FALSE(fake.registry.HasKey("SOFTWARE\\Nowhere"));
  EXPECT_EQ(Variable("AFTER"), "ran");
}

// A value that the registry refuses is passed over and reported for the
// closing box; a key that does not exist is the script's own mistake.
TEST_F(RegistryCommandsTest, WriteRegReportsTheValuesThatTheRegistryRefused) {
  fake.registry.AddKey("SOFTWARE\\Locked");
  fake.registry.DenyWriting("SOFTWARE\\Locked");
  RunReport report;
  EXPECT_TRUE(RunScriptText(
      "[writereg] 'SOFTWARE\\Locked' 'Version' '1.2'\r\n"
      "[writereg] 'SOFTWARE\\Nowhere' 'Version' '1.2'\r\n"
      "[writereg] '" + std::string(kKey) + "' 'Version' '1.2'\r\n"
      "[set] '%%AFTER%%' 'ran'",
      nullptr, &report));
  EXPECT_EQ(report.unchanged, std::vector<std::string>{
                                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked\\Version"});
  EXPECT_EQ(fake.registry.Get(kKey, "Version")->data, std::string("1.2\0", 4));
  EXPECT_EQ(Variable("AFTER"), "ran");
}

}  // namespace
}  // namespace updater
