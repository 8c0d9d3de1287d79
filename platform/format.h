// Bounded formatting with the semantics of the Windows run-time formatter
// (_vsnprintf), on both backends: the "I64" size prefix means a 64-bit
// integer argument, as "ll" does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

// Formats into |buffer| of |size| bytes. Returns the number of bytes
// written when the output fits in |size| bytes; a terminating NUL follows
// only when there was room for it. Returns -1 when the output does not fit
// (the buffer then holds an unspecified part of it) or cannot be formatted.
int FormatBounded(char* buffer, size_t size, const char* format,
                  va_list args);

// A copy of |format| in which the size prefix |from| of every conversion is
// replaced by |to|. A conversion is a "%" not doubled, then any run of the
// flags "-+ #0", then any run of digits, "." and "*"; the prefix must
// follow at once. "%%" is text and stays as it is.
std::string ReplaceSizePrefix(const char* format, const char* from,
                              const char* to);

}  // namespace platform
