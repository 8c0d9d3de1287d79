// What the exit code of the package's patch program, patchcon, tells the
// updater: whether the patch needs a restart of Windows to finish, and why
// it failed, in the words of a message.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

// Whether the program name of a command (the text before its first blank)
// names patchcon: "patchcon", with .exe or .com or without, in any case,
// in the package folder or a folder below it.
bool IsPatchProgram(const std::string& name);

// patchcon ended with the patch done, but files in use get their new
// version only when Windows starts next.
bool PatchNeedsRestart(uint32_t exit_code);

// The message that tells why a patch failed with |exit_code| (not 0), and
// what to do: one of the messages 14 to 19, 6 (a file could not be
// changed), 7 (the install folder was not found) or 11 (any other code).
int PatchFailureMessage(uint32_t exit_code);

}  // namespace updater
