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

BlockStreamWriter::BlockStreamWriter(LzmaModel model, Writer& out, const ParallelFor& parallel,
                                     size_t batch)
    : model_(model), out_(out), parallel_(parallel), batch_(batch > 0 ? batch : 1) {}

bool BlockStreamWriter::Append(const uint8_t* data, size_t size) {
  const size_t full = batch_ * blocks::kMaxBlock;
  while (ok_ && size > 0) {
    const size_t n = std::min(size, full - pending_.size());
    pending_.insert(pending_.end(), data, data + n);
    data += n;
    size -= n;
    unpacked_ += n;
    if (pending_.size() == full) ok_ = Pack(batch_);
  }
  return ok_;
}

bool BlockStreamWriter::Finish() {
  if (ok_ && !pending_.empty())
    ok_ = Pack((pending_.size() + blocks::kMaxBlock - 1) / blocks::kMaxBlock);
  return ok_;
}

bool BlockStreamWriter::Pack(size_t count) {
  std::vector<std::vector<uint8_t>> packed(count);
  std::vector<uint8_t> kinds(count);
  std::atomic<bool> ok{true};
  auto length = [this](size_t i) {
    return std::min<size_t>(blocks::kMaxBlock, pending_.size() - i * blocks::kMaxBlock);
  };
  parallel_(count, [&](size_t i) {
    if (!PackBlock(pending_.data() + i * blocks::kMaxBlock, length(i), model_, &packed[i],
                   &kinds[i]))
      ok = false;
  });
  if (!ok) return false;
  for (size_t i = 0; i < count; ++i) {
    blocks::BlockHeader header;
    header.kind = kinds[i];
    header.unpacked = static_cast<uint32_t>(length(i));
    header.packed = static_cast<uint32_t>(packed[i].size());
    uint8_t bytes[blocks::kHeaderSize];
    blocks::EncodeBlockHeader(header, bytes);
    if (!out_.Write(bytes, sizeof bytes) || !out_.Write(packed[i].data(), packed[i].size()))
      return false;
    packed_ += sizeof bytes + packed[i].size();
  }
  pending_.clear();
  return true;
}

bool PackBlocks(const uint8_t* data, size_t size, LzmaModel model, std::vector<uint8_t>* out,
                const ParallelFor& parallel) {
  MemoryWriter packed;
  BlockStreamWriter writer(model, packed, parallel, (size + blocks::kMaxBlock - 1) / blocks::kMaxBlock);
  if (!writer.Append(data, size) || !writer.Finish()) return false;
  out->insert(out->end(), packed.bytes.begin(), packed.bytes.end());
  return true;
}

}  // namespace deltaeng
