#include <windows.h>

#include <cstdio>

#include "platform/format.h"

namespace platform {

int FormatBounded(char* buffer, size_t size, const char* format,
                  va_list args) {
  return _vsnprintf(buffer, size, format, args);
}

}  // namespace platform
