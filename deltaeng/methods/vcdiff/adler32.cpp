#include "deltaeng/methods/vcdiff/adler32.h"

namespace deltaeng {

uint32_t Adler32(const uint8_t* data, size_t size) {
  constexpr uint32_t kModulus = 65521;
  // The largest run of bytes whose sums cannot overflow 32 bits.
  constexpr size_t kRun = 5552;
  uint32_t a = 1, b = 0;
  while (size > 0) {
    const size_t n = size < kRun ? size : kRun;
    for (size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
    data += n;
    size -= n;
  }
  return b << 16 | a;
}

}  // namespace deltaeng
