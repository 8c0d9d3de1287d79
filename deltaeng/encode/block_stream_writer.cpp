#include "deltaeng/encode/block_stream_writer.h"

#include <algorithm>
#include <atomic>

#include "deltaeng/codec/lzma/block_stream.h"

namespace deltaeng {
namespace {

// Sets *packed to the block's bytes as the stream holds them, and *kind to
// how. A quick packing first: a block that it cannot shrink (data packed
// already) is stored without the slow one.
bool PackBlock(const uint8_t* data, size_t size, LzmaModel model, std::vector<uint8_t>* packed,
               uint8_t* kind) {
  if (!PackLzma(data, size, blocks::kMaxDictionary, packed, model, LzmaEffort::kQuick))
    return false;
  if (packed->size() < size &&
      !PackLzma(data, size, blocks::kMaxDictionary, packed, model, LzmaEffort::kBest))
    return false;
  *kind = blocks::kLzma;
  if (packed->size() >= size) {
    packed->assign(data, data + size);
    *kind = blocks::kStored;
  }
  return true;
}

}  // namespace

void InOrder(size_t count, const std::function<void(size_t)>& task) {
  for (size_t i = 0; i < count; ++i) task(i);
}

bool PackBlocks(const uint8_t* data, size_t size, LzmaModel model, std::vector<uint8_t>* out,
                const ParallelFor& parallel) {
  const size_t count = (size + blocks::kMaxBlock - 1) / blocks::kMaxBlock;
  std::vector<std::vector<uint8_t>> packed(count);
  std::vector<uint8_t> kinds(count);
  std::atomic<bool> ok{true};
  parallel(count, [&](size_t i) {
    const size_t at = i * blocks::kMaxBlock;
    const size_t n = std::min<size_t>(blocks::kMaxBlock, size - at);
    if (!PackBlock(data + at, n, model, &packed[i], &kinds[i])) ok = false;
  });
  if (!ok) return false;
  for (size_t i = 0; i < count; ++i) {
    blocks::BlockHeader header;
    header.kind = kinds[i];
    header.unpacked = static_cast<uint32_t>(std::min<size_t>(blocks::kMaxBlock, size - i * blocks::kMaxBlock));
    header.packed = static_cast<uint32_t>(packed[i].size());
    uint8_t bytes[blocks::kHeaderSize];
    blocks::EncodeBlockHeader(header, bytes);
    out->insert(out->end(), bytes, bytes + sizeof bytes);
    out->insert(out->end(), packed[i].begin(), packed[i].end());
  }
  return true;
}

}  // namespace deltaeng
