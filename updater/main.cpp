#include <cstdio>
#include <string>

#include "platform/program_entry.h"
#include "platform/registry.h"
#include "updater/update_run.h"

int GuiProgramMain(const std::string& command_text) {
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
