#include "updater/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "updater/script_fixture.h"

namespace updater {
namespace {

class CommandTableTest : public ScriptFixture {};

// The checker of packages walks scripts by the argument forms of the table,
// so every command must cut exactly what its entry says: as many arguments,
// in those forms, with the tokens of exactly the arguments marked E
// replaced. Each argument k holds a token N<k> of no variable, so the
// "Token N<k> not found!" boxes tell which arguments were expanded.
TEST_F(CommandTableTest, EveryCommandCutsTheArgumentsOfItsEntry) {
  for (const CommandEntry& entry : AllCommands()) {
    SCOPED_TRACE(entry.name);
    std::string arguments;
    std::set<std::string> expanded;
    const std::string forms = entry.arguments;
    for (size_t k = 0; k < forms.size(); ++k) {
      const char form = forms[k] == '*' ? forms[k - 1] : forms[k];
      const std::string token = "N" + std::to_string(k);
      if (form == 'T') {
        arguments += " '%%" + token + "%%'";
      } else {
        arguments += " 'x%%" + token + "%%'";
        if (form == 'E') expanded.insert(token);
      }
    }
    // A further argument that no command may take: on the next line for a
    // line list, whose line is its own.
    const std::string after = " 'next%%EXTRA%%'\r\n";
    ScriptRun run(arguments + (entry.line_list ? "\r\n" : "") + after);
    fake.dialog.Answer({platform::kIdNo});
    entry.command(run);
    EXPECT_EQ(run.script.Rest(), after);
    std::set<std::string> tokens_shown;
    for (const auto& box : fake.dialog.Boxes()) {
      if (box.caption != "Script Error!") continue;
      tokens_shown.insert(box.text.substr(std::string("Token ").size(),
                                          box.text.find(" not found!") - 6));
    }
    EXPECT_EQ(tokens_shown, expanded);
    // Targets of earlier commands would be set.
    fake.dialog = fakes::RecordingDialog();
    ScriptVariables.Clear();
  }
}

TEST_F(CommandTableTest, NamesAreFoundAsWrittenInTheTable) {
  for (const CommandEntry& entry : AllCommands()) {
    EXPECT_EQ(FindCommandEntry(entry.name), &entry);
    EXPECT_EQ(FindCommand(entry.name), entry.command);
  }
  EXPECT_EQ(FindCommandEntry("Copy"), nullptr);  // callers lower the case
  EXPECT_EQ(FindCommandEntry("writreg"), nullptr);
}

}  // namespace
}  // namespace updater
