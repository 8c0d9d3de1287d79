#include <string>

#include "platform/file_system.h"
#include "platform/win32_values.h"
#include "strings/messages/language.h"
#include "updater/arguments.h"
#include "updater/host/registry_value.h"
#include "updater/script_commands.h"
#include "updater/script_variables.h"
#include "updater/web/web_templates.h"

namespace updater {
namespace {

// The name under which the Traditional Chinese edition is installed, and the
// name its folder has while it is patched.
const char kChineseFolderName[] = "Qorvanel";
const char kTemporaryFolderName[] = "BrightvalePatchingTemp";

// Edition 6 with Traditional Chinese messages: the edition whose install
// folder is renamed while it is patched. Reads SKU creating it.
bool IsChineseEdition6() {
  return ScriptVariables.Get("SKU") == "6" &&
         strings::currentLanguage == strings::kTraditionalChinese;
}

// Moves the install folder from its temporary name back to its own.
void ReturnGameFolder(ScriptRun& run) {
  platform::Files().MoveFile(ScriptVariables.Get("GAME_PATH"),
                             run.savedGamePath);
  run.gameFolderAtTemporaryName = false;
}

}  // namespace

Next PatchWebCommand(ScriptRun& run) {
  const std::string game_folder = CutExpanded(run.script);
  if (!game_folder.empty() && LocalizeWebTemplates(game_folder))
    run.gameChanged = true;
  return Next::kGoOn;
}

Next PatchSku3EnglishCommand(ScriptRun& run) {
  const std::string edition = CutExpanded(run.script);
  const std::string language = CutExpanded(run.script);
  const std::string key = CutQuoted(run.script);
  const std::string value_name = CutQuoted(run.script);
  if (edition == "3" && language == "USEnglish") {
    if (WriteRegistryValue(key, value_name, "UKEnglish") ==
        platform::kErrorSuccess)
      run.gameChanged = true;
    strings::currentLanguage = strings::kUkEnglish;
  }
  return Next::kGoOn;
}

Next PatchSku6ChineseBeforeCommand(ScriptRun& run) {
  if (!IsChineseEdition6()) return Next::kGoOn;
  run.savedGamePath = ScriptVariables.Get("GAME_PATH");
  const size_t chinese = run.savedGamePath.find(kChineseFolderName);
  if (chinese == std::string::npos) return Next::kGoOn;
  run.gameFolderMoved = true;
  const std::string temporary =
      run.savedGamePath.substr(0, chinese) + kTemporaryFolderName;
  ScriptVariables.Set("GAME_PATH", temporary);
  // Not a change of the game: the folder gets its name back after the
  // patch, or when the run stops before that.
  run.gameFolderAtTemporaryName =
      platform::Files().MoveFile(run.savedGamePath, temporary);
  return Next::kGoOn;
}

Next PatchSku6ChineseAfterCommand(ScriptRun& run) {
  if (!IsChineseEdition6() || !run.gameFolderMoved) return Next::kGoOn;
  ReturnGameFolder(run);
  ScriptVariables.Set("GAME_PATH", run.savedGamePath);
  return Next::kGoOn;
}

void ReturnGameFolderAfterStop(ScriptRun& run) {
  if (run.gameFolderAtTemporaryName) ReturnGameFolder(run);
}

}  // namespace updater
