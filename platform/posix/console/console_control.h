// Console control events on Linux. The signals SIGINT, SIGQUIT, SIGHUP and
// SIGTERM stand for CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT and
// CTRL_SHUTDOWN_EVENT. Once a handler is added, a signal handler only
// notes the signal; a thread of its own runs the control handlers, the
// last added first, until one takes the event. An event that none takes
// ends the process by the signal's default action.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform {

bool AddControlHandler(CtrlHandler handler);
bool RemoveControlHandler(CtrlHandler handler);

// The number of control signals that arrived so far (it wraps around).
uint32_t ControlSignalsArrived();
// A read of the terminal saw it hang up, which may come before its SIGHUP
// does, or after it: the close event arrives now, once, whichever comes
// first. True when the handlers are told (now or by the SIGHUP before):
// the read is then ended by the close event. Nothing happens before a
// handler is added (the SIGHUP then ends the process), and false.
bool NoteTerminalClosed();
// Waits until the handlers have run for every control signal that arrived
// before the call. A call interrupted by a control signal uses this so that
// its caller sees what the handlers did.
void WaitForControlHandlers();

}  // namespace platform
