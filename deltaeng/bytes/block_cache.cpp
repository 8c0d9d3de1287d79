#include "deltaeng/bytes/block_cache.h"

#include <algorithm>
#include <cstring>

namespace deltaeng {

CachedReader::CachedReader(Reader& base, const BlockFilter* filter, size_t capacity)
    : base_(base),
      filter_(filter),
      slots_(std::max<size_t>(capacity, 1)),
      slot_of_(static_cast<size_t>((base.Size() + kBlockSize - 1) / kBlockSize), 0) {}

const CachedReader::Slot* CachedReader::Fetch(uint64_t block) {
  const uint32_t held = slot_of_[static_cast<size_t>(block)];
  if (held != 0) {
    Slot& slot = slots_[held - 1];
    slot.last_use = ++clock_;
    return &slot;
  }
  // The free slot or the least recently used one.
  size_t victim = 0;
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (!slots_[victim].held) break;
    if (!slots_[i].held || slots_[i].last_use < slots_[victim].last_use) victim = i;
  }
  Slot& slot = slots_[victim];
  if (slot.held) slot_of_[static_cast<size_t>(slot.block)] = 0;
  slot.held = false;
  const uint64_t start = block * kBlockSize;
  if (slot.bytes.data() == nullptr) slot.bytes = ReusedBytes(kBlockSize);
  slot.size = static_cast<size_t>(std::min<uint64_t>(kBlockSize, Size() - start));
  if (!base_.ReadAt(start, slot.bytes.data(), slot.size)) return nullptr;
  if (filter_) filter_->Filter(start, slot.bytes.data(), slot.size);
  ++loads_;
  slot.block = block;
  slot.held = true;
  slot.last_use = ++clock_;
  slot_of_[static_cast<size_t>(block)] = static_cast<uint32_t>(victim + 1);
  return &slot;
}

size_t CachedReader::UnheldWholeBlocks(uint64_t offset, size_t size) const {
  size_t run = 0;
  for (uint64_t block = offset / kBlockSize; run < size; ++block) {
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(kBlockSize, Size() - block * kBlockSize));
    if (length > size - run || slot_of_[static_cast<size_t>(block)] != 0) break;
    run += length;
  }
  return run;
}

bool CachedReader::ReadPast(uint64_t offset, uint8_t* out, size_t size) {
  if (!base_.ReadAt(offset, out, size)) return false;
  if (filter_) {
    for (size_t at = 0; at < size; at += kBlockSize)
      filter_->Filter(offset + at, out + at, std::min(kBlockSize, size - at));
  }
  return true;
}

bool CachedReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!RangeWithin(offset, size, Size())) return false;
  uint8_t* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    const size_t at = static_cast<size_t>(offset % kBlockSize);
    size_t n = at == 0 ? UnheldWholeBlocks(offset, size) : 0;
    if (n > 0) {
      if (!ReadPast(offset, p, n)) return false;
    } else {
      const Slot* slot = Fetch(offset / kBlockSize);
      if (!slot) return false;
      n = std::min(size, slot->size - at);
      std::memcpy(p, slot->bytes.data() + at, n);
    }
    p += n;
    offset += n;
    size -= n;
  }
  return true;
}

}  // namespace deltaeng
