// Reading a script file whole.
#pragma once

#include <string>

namespace updater {

// Replaces |contents| with every byte of the file at |path|, zero bytes
// included, and returns true. Returns false and leaves |contents| as it was
// when the file does not open, when its size cannot be taken or held in
// memory, or when it cannot be read to its end: a script is never run from
// half its text. Only the low 32 bits of the size are used.
bool ReadWholeFile(std::string path, std::string& contents);

}  // namespace updater
