// Key presses from the bytes that a terminal sends: a byte for a character
// key, an escape sequence (ESC [ ... or ESC O ...) for a function or cursor
// key, ESC before a character for that character with Alt.
#pragma once

#include <cstddef>
#include <string>

#include "platform/console.h"

namespace platform {

// Decodes the key at the start of |bytes| (not empty) into a key-down
// record and returns the number of bytes that it takes. When |bytes| may be
// the start of a longer sequence it returns 0, unless |complete| says that
// no more bytes are coming, in which case it decodes what is there. A
// sequence that names no known key gives a record with no character and no
// scan code. Keys without a character carry the scan code of the PC
// keyboard, with kEnhancedKey for the cursor block.
size_t DecodeTerminalKey(const std::string& bytes, bool complete,
                         InputRecord* record);

}  // namespace platform
