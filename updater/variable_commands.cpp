/*
 * Implements two script commands around the shared variable table: one stores text or a numbered
 * message under a name, the other asks whether to go on and stops unless GAME_PATH is set.
 */
#include <string>

#include "platform/win32_values.h"
#include "strings/messages/message_text.h"
#include "updater/arguments.h"
#include "updater/decimal.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"
#include "updater/script_commands.h"
#include "updater/script_variables.h"

namespace updater {

Next SetCommand(ScriptRun& run) {
  const std::string target = CutTarget(run.script);
  std::string value = CutExpanded(run.script);
  static const std::string kMessagePrefix = "STRING_";
  // The match is case-sensitive, and a shorter or empty value just differs. "STRING_8" leaves "8",
  // so message 8 replaces the value.
  if (value.compare(0, kMessagePrefix.size(), kMessagePrefix) == 0)
    value =
        strings::MessageText(ReadDecimal(value.substr(kMessagePrefix.size())));
  // Storing cannot stop the script.
  ScriptVariables.Set(target, value);
  return Next::kGoOn;
}

Next BeginCommand(ScriptRun&) {
  const int32_t answer =
      ShowMessage(kGoOnQuestion, kTitleMessage,
                  platform::kMbYesNo | platform::kMbIconInformation);
  // Only a Yes goes on: a box that could not be shown asked nobody.
  if (answer != platform::kIdYes) return Next::kStop;
  if (ScriptVariables.Find("GAME_PATH") == nullptr) {
    ShowMessage(kNotFoundMessage, kErrorCaption,
                platform::kMbOk | platform::kMbIconWarning);
    return Next::kStop;
  }
  return Next::kGoOn;
}

}  // namespace updater
