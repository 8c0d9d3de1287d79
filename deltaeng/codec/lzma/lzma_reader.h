// Unpacks an LZMA stream (FORMAT.md, "LZMA streams") on demand, through a
// small input buffer and a dictionary no larger than the stream needs.
// Damage of any kind, a dictionary above the bound, a stream that ends
// early or runs past its length gives Fault::kDamaged.
//
// A long stream is unpacked ahead on a thread of its own, a few pieces in
// front of what the caller has read, so that unpacking runs beside the
// caller's own work (reading the old file, writing the new one) when the
// machine has a second core. Only the caller's thread reads |packed|: it
// hands the packed bytes over piece by piece as the unpacking needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"
#include "deltaeng/codec/lzma/unpacked_stream.h"

namespace deltaeng {

class LzmaReader : public UnpackedStream {
 public:
  // |packed| holds the whole stream, which unpacks to |unpacked| bytes
  // with a dictionary of at most |max_dictionary| bytes.
  LzmaReader(Reader& packed, uint64_t unpacked, uint32_t max_dictionary);
  ~LzmaReader() override;

  // Reads the properties and makes the decoder; first of all.
  Status Start() override;
  // Unpacks the next |size| bytes into |out|; damage when the stream has
  // fewer than |size| bytes left.
  Status Read(void* out, size_t size) override;
  // After the last byte: the stream must end exactly at its length.
  Status Finish() override;

  uint64_t left() const override { return unpacked_ - produced_; }

  // Streams that take long enough to unpack to be worth a thread are
  // unpacked ahead: those of many packed bytes (literals cost the most) or
  // of many unpacked ones.
  static constexpr uint64_t kAheadFromPacked = 16 * 1024;
  static constexpr uint64_t kAheadFromUnpacked = 1024 * 1024;

 private:
  struct Decoder;
  class Ahead;
  Status Refill();

  Reader& packed_;
  uint64_t unpacked_;
  uint32_t max_dictionary_;
  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<Ahead> ahead_;  // set while the stream is unpacked ahead
  std::vector<uint8_t> input_;
  size_t input_at_ = 0, input_end_ = 0;
  uint64_t consumed_ = 0;  // bytes of |packed_| read into |input_|
  uint64_t produced_ = 0;
};

}  // namespace deltaeng
