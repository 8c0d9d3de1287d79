#include "updater/run_script.h"

#include <cstring>
#include <utility>

#include "updater/ascii_lower.h"
#include "updater/command_table.h"
#include "updater/message_box.h"
#include "updater/read_whole_file.h"
#include "updater/script_commands.h"
#include "updater/script_run.h"

namespace updater {

std::string CutCommandName(ScriptText& script, size_t* position) {
  script.SplitOff("[");
  if (position != nullptr) *position = script.Position();
  return AsciiLower(script.SplitOff("]"));
}

bool RunScriptText(std::string text, const CommandWatch& watch,
                   RunReport* report) {
  text.resize(std::strlen(text.c_str()));
  ScriptRun run(std::move(text));
  bool completed = true;
  size_t position = 0;
  for (std::string name = CutCommandName(run.script, &position); !name.empty();
       name = CutCommandName(run.script, &position)) {
    if (watch) watch(name, position);
    const Command command = FindCommand(name);
    if (command != nullptr && command(run) == Next::kStop) {
      completed = false;
      // The install folder keeps no temporary name that the registry and
      // the game's shortcuts do not know.
      ReturnGameFolderAfterStop(run);
      break;
    }
  }
  if (report != nullptr) *report = std::move(run.report);
  return completed;
}

bool RunScript(std::string path, const CommandWatch& watch, RunReport* report) {
  if (path.empty()) path = "script.txt";
  std::string text;
  if (!ReadWholeFile(path, text)) {
    ShowPathNotFound(path);
    return false;
  }
  return RunScriptText(std::move(text), watch, report);
}

}  // namespace updater
