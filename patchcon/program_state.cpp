/*
 * Defines the run's two shared flags, both initially false.
 */
#include "patchcon/program_state.h"

namespace patchcon {

// Atomic because the control handler's thread may set it mid-run.
std::atomic<bool> abortRequested{false};
bool outputRedirected = false;

}  // namespace patchcon
