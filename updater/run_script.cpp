#include "updater/run_script.h"

#include <cstring>
#include <utility>

#include "updater/command_table.h"
#include "updater/message_box.h"
#include "updater/read_whole_file.h"
#include "updater/script_run.h"

namespace updater {
namespace {

// Skips to the next "[" and cuts the name up to the "]" after it, in lower
// case (ASCII letters only). Empty when the script has ended.
std::string CutCommandName(ScriptText& script) {
  script.SplitOff("[");
  std::string name = script.SplitOff("]");
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

bool RunScriptText(std::string text) {
  text.resize(std::strlen(text.c_str()));
  ScriptRun run(std::move(text));
  for (std::string name = CutCommandName(run.script); !name.empty();
       name = CutCommandName(run.script)) {
    const Command command = FindCommand(name);
    if (command != nullptr && command(run) == Next::kStop) return false;
  }
  return true;
}

bool RunScript(std::string path) {
  if (path.empty()) path = "script.txt";
  std::string text;
  if (!ReadWholeFile(path, text)) {
    ShowPathNotFound(path);
    return false;
  }
  return RunScriptText(std::move(text));
}

}  // namespace updater
