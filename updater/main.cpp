#include <new>
#include <string>

#include "platform/dialog.h"
#include "platform/program_entry.h"
#include "strings/messages/language.h"
#include "strings/messages/message_file.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"
#include "updater/run_script.h"

namespace {

constexpr int kCompleted = 0;
constexpr int kStopped = 2;
constexpr int kNoMessageFile = 6;

}  // namespace

int GuiProgramMain(const std::string& command_text) {
  strings::SetLanguageFromName("English");
  // Without its messages the program cannot tell the user anything else:
  // it stops before reading the script, with fixed English texts.
  if (!strings::LoadMessageTable()) {
    platform::Dialogs().MessageBox("strings.iff not found!", "Error!",
                                   platform::kMbOk | platform::kMbIconWarning);
    return kNoMessageFile;
  }
  bool completed = false;
  try {
    completed = updater::RunScript(command_text);
  } catch (const std::bad_alloc&) {
    // A script whose values outgrow memory stops like any failing command.
    platform::Dialogs().MessageBox("Out of memory!", "Script Error!",
                                   platform::kMbOk | platform::kMbIconWarning);
  }
  if (!completed) return kStopped;
  updater::ShowMessage(updater::kCompletedMessage, updater::kTitleMessage,
                       platform::kMbOk);
  return kCompleted;
}
