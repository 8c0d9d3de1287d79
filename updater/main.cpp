#include <cstdio>
#include <new>
#include <string>

#include "platform/dialog.h"
#include "platform/program_entry.h"
#include "platform/registry.h"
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
  // Values that the script writes would be lost: stop before anything is
  // read or changed. No message table is loaded yet, and no box is needed
  // where this can happen (Linux, run from a terminal).
  std::string registry_held;
  if (platform::RegistryHeld(&registry_held)) {
    std::fprintf(stderr, "updater: %s\n", registry_held.c_str());
    return kStopped;
  }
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
