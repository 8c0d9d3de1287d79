// patchcon's exit code: the engine's result, told more precisely for the
// program that runs patchcon (the updater), which shows the reason to the
// user in the game's language.
#pragma once

#include <cstdint>

namespace patchcon {

// Instead of the engine's result 7, a file could not be built or replaced:
constexpr int32_t kExitFileInUse = 71;
constexpr int32_t kExitFileReadOnly = 72;
constexpr int32_t kExitDiskFull = 73;
// Instead of 0: done, but files in use get their new version when Windows
// starts next (the system's own number for a success that needs a restart).
constexpr int32_t kExitDoneAtRestart = 3010;

// Takes note of a text that the engine shows (its error texts tell why a
// file failed) and of its reboot notice.
void NoteEngineText(const char* text);
void NoteRebootNotice();

// The exit code for the engine's |result|, after the notes of this run.
int32_t ExitCodeFor(int32_t result);

// Forgets the notes, as at program start; for tests.
void ResetNotes();

}  // namespace patchcon
