// The console control handler: Ctrl+C, Ctrl+Break, a closed console, a
// log-off and a shutdown are the user's abort.
#pragma once

#include <cstdint>

namespace patchcon {

// Sets abortRequested and returns true for the events that it takes (0, 1,
// 2, 5 and 6); returns false for any other. It does nothing else: the
// engine learns of the abort at its next callback.
bool CtrlEventHandler(uint32_t event);

}  // namespace patchcon
