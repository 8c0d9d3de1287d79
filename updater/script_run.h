// One run of a script: the text not consumed yet and the state that the
// commands share within the run. Every command cuts its own arguments from
// the text and tells whether the run goes on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "updater/script_text.h"

namespace updater {

// What a run passed over or left waiting, for the box at its end.
struct RunReport {
  // The files and values that a command could not change, as the user
  // reads them, in the order of the script.
  std::vector<std::string> unchanged;
  // A patch finishes only when Windows starts next.
  bool restartNeeded = false;
};

struct ScriptRun {
  explicit ScriptRun(std::string text) : script(std::move(text)) {}

  ScriptText script;
  // The install folder before the Traditional Chinese edition's folder was
  // moved to its temporary name, and whether it was.
  std::string savedGamePath;
  bool gameFolderMoved = false;
  // The folder is under its temporary name now.
  bool gameFolderAtTemporaryName = false;
  // A command has changed a file, a folder or a registry value, or a
  // program of the package has run: a failure after this leaves the game
  // changed in part.
  bool gameChanged = false;
  RunReport report;
};

enum class Next { kGoOn, kStop };

using Command = Next (*)(ScriptRun& run);

}  // namespace updater
