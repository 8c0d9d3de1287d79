#include "deltaeng/encode/block_stream_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "deltaeng/codec/lzma/block_stream.h"

namespace deltaeng {
namespace {

// Bytes whose order-0 entropy is at least this many bits of 8 in every
// slice of 64 KiB look packed already (compressed sounds and textures):
// only a sample of them is tried.
constexpr double kPackedLooking = 7.97;
constexpr size_t kSlice = 64 * 1024;
constexpr size_t kSample = 256 * 1024;
// Bytes of less than this many bits each are mostly runs (the difference
// stream of a delta, where most copied bytes are equal), packed with
// LzmaEffort::kRuns.
constexpr double kRunsLooking = 1.0;

double BitsPerByte(const uint8_t* data, size_t size) {
  uint64_t counts[256] = {};
  for (size_t i = 0; i < size; ++i) ++counts[data[i]];
  double bits = 0;
  for (uint64_t c : counts) {
    if (c > 0) bits -= double(c) * std::log2(double(c) / double(size));
  }
  return size > 0 ? bits / double(size) : 0;
}

// The entropy of the whole, and whether each slice looks packed.
double Entropy(const uint8_t* data, size_t size, bool* packed_looking) {
  *packed_looking = true;
  double bits = 0;
  for (size_t at = 0; at < size; at += kSlice) {
    const size_t n = std::min(kSlice, size - at);
    const double slice = BitsPerByte(data + at, n);
    bits += slice * double(n);
    if (slice < kPackedLooking) *packed_looking = false;
  }
  return size > 0 ? bits / double(size) : 0;
}

// Sets *packed to the block's bytes as the stream holds them, and *kind to
// how. A block that looks packed already is stored when a quick packing
// of its first 256 KiB saves less than 2% of them; any other is packed
// and stored when that is no smaller.
bool PackBlock(const uint8_t* data, size_t size, LzmaModel model, std::vector<uint8_t>* packed,
               uint8_t* kind) {
  *kind = blocks::kStored;
  bool packed_looking = false;
  const double bits = Entropy(data, size, &packed_looking);
  if (packed_looking) {
    const size_t sample = std::min(size, kSample);
    if (!PackLzma(data, sample, blocks::kMaxDictionary, packed, model, LzmaEffort::kQuick))
      return false;
    if (packed->size() >= sample - sample / 50) {
      packed->assign(data, data + size);
      return true;
    }
  }
  if (!PackLzma(data, size, blocks::kMaxDictionary, packed, model,
                bits < kRunsLooking ? LzmaEffort::kRuns : LzmaEffort::kBest))
    return false;
  if (packed->size() >= size) {
    packed->assign(data, data + size);
    return true;
  }
  *kind = blocks::kLzma;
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
