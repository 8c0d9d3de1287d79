// Packs bytes into a block stream (FORMAT.md, "Block streams"): blocks of
// 4 MiB (the last one shorter), each packed with LZMA on its own, or
// stored as it is when LZMA does not make it smaller. The blocks do not
// depend on each other, so they are packed side by side when the caller
// gives threads, and the stream is the same whatever their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/encode/lzma_writer.h"

namespace deltaeng {

// Runs task(0) to task(count - 1), which are independent of each other, in
// any order and on as many threads as it has; returns once all have ended.
using ParallelFor = std::function<void(size_t count, const std::function<void(size_t)>& task)>;

// task(0) to task(count - 1) one after the other, on the caller's thread.
void InOrder(size_t count, const std::function<void(size_t)>& task);

// Writes a block stream to |out| as its bytes come: each time |batch|
// blocks are complete it packs them side by side and writes them, so that
// it holds about twice |batch| blocks, whatever the stream's length.
class BlockStreamWriter {
 public:
  BlockStreamWriter(LzmaModel model, Writer& out, const ParallelFor& parallel, size_t batch);
  // False when the encoder ran out of memory or |out| failed, then and
  // after.
  bool Append(const uint8_t* data, size_t size);
  // Packs and writes what is left.
  bool Finish();
  uint64_t unpacked() const { return unpacked_; }
  uint64_t packed() const { return packed_; }

 private:
  bool Pack(size_t blocks_to_pack);

  const LzmaModel model_;
  Writer& out_;
  const ParallelFor& parallel_;
  const size_t batch_;
  std::vector<uint8_t> pending_;
  uint64_t unpacked_ = 0, packed_ = 0;
  bool ok_ = true;
};

// Appends to *out the block stream of the |size| bytes at |data|. False
// when the LZMA encoder ran out of memory.
bool PackBlocks(const uint8_t* data, size_t size, LzmaModel model, std::vector<uint8_t>* out,
                const ParallelFor& parallel = InOrder);

}  // namespace deltaeng
