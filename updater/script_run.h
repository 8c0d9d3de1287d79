// One run of a script: the text not consumed yet and the state that the
// commands share within the run. Every command cuts its own arguments from
// the text and tells whether the run goes on.
#pragma once

#include <string>
#include <utility>

#include "updater/script_text.h"

namespace updater {

struct ScriptRun {
  explicit ScriptRun(std::string text) : script(std::move(text)) {}

  ScriptText script;
  // The install folder before the Traditional Chinese edition's folder was
  // moved to its temporary name, and whether it was.
  std::string savedGamePath;
  bool gameFolderMoved = false;
};

enum class Next { kGoOn, kStop };

using Command = Next (*)(ScriptRun& run);

}  // namespace updater
