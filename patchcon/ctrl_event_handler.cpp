/*
 * Sets one flag for the five abort events and leaves the rest to other handlers; Windows runs such
 * handlers on a separate thread.
 */
#include "patchcon/ctrl_event_handler.h"

#include "patchcon/program_state.h"
#include "platform/win32_values.h"

namespace patchcon {

bool CtrlEventHandler(uint32_t event) {
  switch (event) {
    case platform::kCtrlCEvent:
    case platform::kCtrlBreakEvent:
    case platform::kCtrlCloseEvent:
    case platform::kCtrlLogoffEvent:
    case platform::kCtrlShutdownEvent:
      abortRequested = true;
      return true;
    default:
      return false;
  }
}

}  // namespace patchcon
