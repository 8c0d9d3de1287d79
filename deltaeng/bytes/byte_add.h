// Adds bytes to bytes, each modulo 256, eight at a time: how a compact
// delta turns the old file's bytes into the new file's with its
// difference stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace deltaeng {

// to[i] = to[i] + by[i] (modulo 256) for each i below |size|.
inline void AddBytes(uint8_t* to, const uint8_t* by, size_t size) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  size_t i = 0;
  for (; size - i >= 8; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, to + i, 8);
    std::memcpy(&b, by + i, 8);
    // The low 7 bits of each byte add without reaching the next byte; the
    // top bit is the sum of both top bits and the carry into it.
    const uint64_t sum = ((a & kLow7) + (b & kLow7)) ^ ((a ^ b) & ~kLow7);
    std::memcpy(to + i, &sum, 8);
  }
  for (; i < size; ++i) to[i] = uint8_t(to[i] + by[i]);
}

}  // namespace deltaeng
