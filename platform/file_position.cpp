#include "platform/file_position.h"

#include <limits>

#include "platform/last_error.h"
#include "platform/win32_values.h"

namespace platform {

bool MoveFilePosition(uint64_t base, int32_t distance, const int32_t* high,
                      uint64_t* position) {
  // The two halves form one signed 64-bit value; without a high half the
  // distance is the signed 32-bit one.
  const uint64_t bits =
      high == nullptr
          ? static_cast<uint64_t>(static_cast<int64_t>(distance))
          : (static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                static_cast<uint32_t>(distance);
  const int64_t move = static_cast<int64_t>(bits);
  int64_t target = 0;
  if (base > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
      __builtin_add_overflow(static_cast<int64_t>(base), move, &target)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (target < 0) {
    SetLastError(kErrorNegativeSeek);
    return false;
  }
  *position = static_cast<uint64_t>(target);
  return true;
}

uint32_t TellFilePosition(uint64_t position, int32_t* high) {
  if (high != nullptr) *high = static_cast<int32_t>(position >> 32);
  SetLastError(kErrorSuccess);
  return static_cast<uint32_t>(position);
}

uint32_t TellFileSize(uint64_t size, uint32_t* high) {
  if (high != nullptr) *high = static_cast<uint32_t>(size >> 32);
  SetLastError(kErrorSuccess);
  return static_cast<uint32_t>(size);
}

}  // namespace platform
