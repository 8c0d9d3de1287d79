#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/program_entry.h"
#include "platform/registry.h"
#include "updater/update_run.h"
#include "updater/usage.h"

int GuiProgramMain(const std::string& command_text) {
  if (updater::AsksForHelp(command_text)) {
    // A program without a window has no standard output when it is not
    // redirected: the text is then shown in a box.
    if (std::fputs(updater::UsageText(), stdout) < 0 ||
        std::fflush(stdout) != 0) {
      platform::Dialogs().MessageBox(updater::UsageText(), "updater",
                                     platform::kMbOk);
    }
    return updater::kCompleted;
  }
  // Values that the script writes would be lost: stop before anything is
  // read or changed. No message table is loaded yet, and no box is needed
  // where this can happen (Linux, run from a terminal).
  std::string registry_held;
  if (platform::RegistryHeld(&registry_held)) {
    std::fprintf(stderr, "updater: %s\n", registry_held.c_str());
    return updater::kStopped;
  }
  return updater::RunUpdate(command_text);
}
