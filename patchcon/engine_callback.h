// The engine's callback: the console dialogue of the patch.
#pragma once

#include <cstdint>

#include "patchcon/engine.h"

namespace patchcon {

// Handles one engine message (the EngineMessage numbers of engine.h):
// shows its text on the standard streams or the console screen, asks its
// question and reads the answer, or serves standard input to the engine.
// Then, when the user has asked to stop (abortRequested), writes the
// termination notice and answers null; otherwise answers the message's
// answer, which stays valid until the next call. Not reentrant.
const char* ENGINE_CALL EngineCallback(uint32_t message, void* data);

}  // namespace patchcon
