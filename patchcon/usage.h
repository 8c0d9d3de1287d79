// patchcon's own usage text, shown instead of running the engine when the
// command tail asks for it.
#pragma once

namespace patchcon {

// Whether a word of |tail| is --help, -h or /? (quoted words count as one
// word, as the engine reads them).
bool AsksForHelp(const char* tail);

// The usage: the program's name, its options and its exit codes.
const char* UsageText();

}  // namespace patchcon
