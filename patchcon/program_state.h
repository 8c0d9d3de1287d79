// The state that patchcon's entry shares with the engine callback and the
// control handler for the whole run.
#pragma once

#include <atomic>

namespace patchcon {

// The user asked to stop: set by CtrlEventHandler (on the control handler's
// thread) or by an empty answer to the missing patch file prompt; never
// cleared.
extern std::atomic<bool> abortRequested;

// Standard output goes to a file or a pipe rather than the console; set
// once, before the engine is called.
extern bool outputRedirected;

}  // namespace patchcon
