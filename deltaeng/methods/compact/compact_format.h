// The compact delta, as FORMAT.md describes it: its header of stream sizes
// and the steps of its control stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deltaeng {
namespace compact {

enum StreamIndex { kControl = 0, kDifference = 1, kExtra = 2, kStreams = 3 };

constexpr size_t kHeaderSize = 48;
// Integers of the control stream: at most 5 groups of 7 bits, below 2^32,
// in method 1; at most 10 groups, below 2^63, in method 3 (blocks).
struct IntegerBounds {
  int max_bytes;
  uint64_t limit;
};
constexpr IntegerBounds kIntegers32 = {5, uint64_t(1) << 32};
constexpr IntegerBounds kIntegers63 = {10, uint64_t(1) << 63};

struct Header {
  uint64_t unpacked[kStreams] = {};
  uint64_t packed[kStreams] = {};
};

void EncodeHeader(const Header& header, uint8_t out[kHeaderSize]);
Header DecodeHeader(const uint8_t bytes[kHeaderSize]);

// One step: |copy| bytes of the old file plus differences, |extra| new
// bytes, then the old position moves by |seek|.
struct Step {
  uint64_t copy = 0, extra = 0;
  int64_t seek = 0;
};

// Appends |step| to a control stream; each value must be below the limit
// of the delta's method.
void PutStep(const Step& step, std::vector<uint8_t>* control);

// The signed seek and the integer it is written as.
uint64_t SeekToInteger(int64_t seek);
int64_t IntegerToSeek(uint64_t value);

}  // namespace compact
}  // namespace deltaeng
