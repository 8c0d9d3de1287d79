#include "updater/update_run.h"

#include <new>

#include "platform/dialog.h"
#include "strings/messages/language.h"
#include "strings/messages/message_file.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"

namespace updater {

int RunUpdate(const std::string& command_text, const CommandWatch& watch) {
  strings::SetLanguageFromName("English");
  // Without its messages the program cannot tell the user anything else:
  // it stops before reading the script, with fixed English texts.
  if (!strings::LoadMessageTable()) {
    platform::Dialogs().MessageBox("strings.iff not found!", "Error!",
                                   platform::kMbOk | platform::kMbIconWarning);
    return kNoMessageFile;
  }
  bool completed = false;
  RunReport report;
  try {
    completed = RunScript(command_text, watch, &report);
  } catch (const std::bad_alloc&) {
    // A script whose values outgrow memory stops like any failing command.
    platform::Dialogs().MessageBox("Out of memory!", "Script Error!",
                                   platform::kMbOk | platform::kMbIconWarning);
  }
  if (!completed) return kStopped;
  if (!report.unchanged.empty()) {
    ShowNotChanged(report.unchanged);
    return kNotAllChanged;
  }
  if (report.restartNeeded) {
    ShowMessage(kRestartMessage, kTitleMessage,
                platform::kMbOk | platform::kMbIconInformation);
    return kCompletedAtRestart;
  }
  ShowMessage(kCompletedMessage, kTitleMessage, platform::kMbOk);
  return kCompleted;
}

}  // namespace updater
