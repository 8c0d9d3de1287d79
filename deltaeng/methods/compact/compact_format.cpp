#include "deltaeng/methods/compact/compact_format.h"

#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {
namespace compact {
namespace {

void PutInteger(uint64_t value, std::vector<uint8_t>* out) {
  while (value >= 0x80) {
    out->push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<uint8_t>(value));
}

}  // namespace

void EncodeHeader(const Header& header, uint8_t out[kHeaderSize]) {
  for (int stream = 0; stream < kStreams; ++stream) {
    StoreLittleEndian(out + stream * 16, header.unpacked[stream], 8);
    StoreLittleEndian(out + stream * 16 + 8, header.packed[stream], 8);
  }
}

Header DecodeHeader(const uint8_t bytes[kHeaderSize]) {
  Header header;
  for (int stream = 0; stream < kStreams; ++stream) {
    for (int half = 0; half < 2; ++half)
      (half == 0 ? header.unpacked : header.packed)[stream] =
          LoadLittleEndian(bytes + stream * 16 + half * 8, 8);
  }
  return header;
}

void PutStep(const Step& step, std::vector<uint8_t>* control) {
  PutInteger(step.copy, control);
  PutInteger(step.extra, control);
  PutInteger(SeekToInteger(step.seek), control);
}

uint64_t SeekToInteger(int64_t seek) {
  return seek >= 0 ? uint64_t(seek) * 2 : uint64_t(-(seek + 1)) * 2 + 1;
}

int64_t IntegerToSeek(uint64_t value) {
  return (value & 1) == 0 ? int64_t(value / 2) : -int64_t((value - 1) / 2) - 1;
}

}  // namespace compact
}  // namespace deltaeng
