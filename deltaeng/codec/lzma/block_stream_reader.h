// Unpacks a block stream (FORMAT.md, "Block streams") front to back, a
// block at a time: stored blocks are read as they are, LZMA blocks each
// unpacked whole, the ones ahead on worker threads (LzmaBlocksAhead).
// Damage of any kind (a header that does not fit, a block that runs past
// the stream or past its unpacked size, a stream that ends early or goes
// on) gives Fault::kDamaged.
#pragma once

#include <cstdint>
#include <memory>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/codec/lzma/lzma_blocks_ahead.h"
#include "deltaeng/codec/lzma/unpacked_stream.h"

namespace deltaeng {

class BlockStreamReader : public UnpackedStream {
 public:
  // |packed| holds the whole stream, which unpacks to |unpacked| bytes.
  BlockStreamReader(Reader& packed, uint64_t unpacked);
  ~BlockStreamReader() override;

  Status Start() override;
  Status Read(void* out, size_t size) override;
  Status Finish() override;
  uint64_t left() const override { return unpacked_ - produced_; }

 private:
  // Reads the next block's header.
  Status NextBlock();

  Reader& packed_;
  const uint64_t unpacked_;
  uint64_t next_ = 0;      // offset of the next block's header
  uint64_t produced_ = 0;  // bytes unpacked so far
  blocks::BlockHeader block_;
  uint64_t block_start_ = 0;  // offset of the current block's packed bytes
  uint32_t block_done_ = 0;   // its bytes read so far
  LzmaBlocksAhead lzma_;
};

}  // namespace deltaeng
