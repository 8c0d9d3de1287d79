// XXH64, the 64-bit hash of the xxHash family, with seed 0: the hash that
// patch files carry for every file and for their own table. Fed in pieces
// of any size, it gives the same value as over the whole input at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace deltaeng {

class Xxh64 {
 public:
  void Update(const void* data, size_t size);
  uint64_t Digest() const;

  static uint64_t Of(const void* data, size_t size);

 private:
  uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0,
                        0x61C8864E7A143579ull};
  uint8_t pending_[32] = {};
  size_t pending_size_ = 0;
  uint64_t total_ = 0;
};

}  // namespace deltaeng
