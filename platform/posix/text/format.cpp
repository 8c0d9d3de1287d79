#include "platform/format.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

int FormatBounded(char* buffer, size_t size, const char* format,
                  va_list args) {
  const std::string c_format = ReplaceSizePrefix(format, "I64", "ll");
  va_list first;
  va_copy(first, args);
  const int needed = std::vsnprintf(buffer, size, c_format.c_str(), first);
  va_end(first);
  if (needed < 0 || static_cast<size_t>(needed) > size) return -1;
  if (static_cast<size_t>(needed) == size && size > 0) {
    // The output fills the buffer exactly: vsnprintf gave up its last byte
    // for the terminator, so format once more with room for it.
    std::vector<char> whole(size + 1);
    va_list second;
    va_copy(second, args);
    std::vsnprintf(whole.data(), whole.size(), c_format.c_str(), second);
    va_end(second);
    std::memcpy(buffer, whole.data(), size);
  }
  return needed;
}

}  // namespace platform
