// The two readers behind patchcon's prompts: a line of standard input, and
// one key press on the console keyboard.
#pragma once

#include <cstddef>

namespace patchcon {

enum class LineRead {
  kLine,        // a line was read (a last line without a line feed counts)
  kEndOfInput,  // the input ended before any character
  kTooLong,     // the line did not fit; the rest of it was read and dropped
};

// Reads standard input up to and including the next line feed. On kLine,
// |buffer| holds the line without its line feed, NUL-terminated; otherwise
// it is left as it was. A line fits when it is shorter than |size|.
LineRead ReadLine(char* buffer, size_t size);

// Waits for one key press on the console keyboard, with the console input
// mode 0 (no line editing, no echo) and the previous mode restored after.
// Returns the key's character code. A function or cursor key gives a prefix
// first (0, or 0xE0 for the keys of the cursor block) and its second code,
// the key's scan code, at the next call, at once. Without a console, or
// when the console input cannot be read, returns -1.
int ReadKey();

}  // namespace patchcon
