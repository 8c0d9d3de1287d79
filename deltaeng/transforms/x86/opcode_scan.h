// The x86 transforms look at every byte of the code for an opcode, and
// most bytes are none: they pass over those eight at a time. A mask marks
// the bytes of an 8-byte word that may start what a transform looks for,
// and the scan skips every word without a mark, so that the byte-by-byte
// decision runs only where a mark is, with the same outcome as a scan of
// every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace deltaeng {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the first byte of a word is its lowest");

constexpr uint64_t kEachByte = 0x0101010101010101ull;

// The 8 bytes at |p|, the first of them lowest.
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The top bit of each byte of |word| that is zero, and maybe of bytes
// above the lowest such byte: the lowest mark is always exact.
inline uint64_t ZeroBytes(uint64_t word) {
  return (word - kEachByte) & ~word & (kEachByte << 7);
}

// The bytes of |word| equal to |value|, as ZeroBytes marks them.
inline uint64_t BytesEqual(uint64_t word, uint8_t value) {
  return ZeroBytes(word ^ (kEachByte * value));
}

// The bytes of |word| that are 0xE8 or 0xE9 (a near call or jump).
inline uint64_t CallOrJumpBytes(uint64_t word) {
  return BytesEqual(word | kEachByte, 0xE9);
}

// The first position from |at| on, below |end|, that |marks| marks or that
// has fewer than |reach| bytes before |end|, where the mask reads the
// |reach| bytes from each word's start. Any position before it is marked
// nowhere. |marks|(p) gives the marks of the word at p, each as ZeroBytes
// gives them.
template <typename Marks>
size_t NextMarked(const uint8_t* bytes, size_t at, size_t end, size_t reach, Marks marks) {
  while (end - at >= reach) {
    const uint64_t found = marks(bytes + at);
    if (found != 0) return at + static_cast<size_t>(__builtin_ctzll(found)) / 8;
    at += 8;
  }
  return at;
}

}  // namespace deltaeng
