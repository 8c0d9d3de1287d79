// A source read through a cache of aligned blocks, so that many short
// reads scattered over a file (a delta's copies from the old file) cost a
// memory copy each and a read of the file only when they reach a block
// that is not held. Memory stays bounded whatever the file's size: at most
// |capacity| blocks are held, and the least recently used one makes room.
// A read that covers whole blocks not held (a long copy) takes them
// straight from the source into the caller's bytes, filtered there, and
// leaves the held blocks as they are.
//
// With a filter, where the reads go on from block to block (reads one
// after the other, more than a block of them in a row), the next few
// blocks are loaded before they are needed and filtered on threads of
// their own, beside the caller's work. The source is read on the caller's
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/reused_memory.h"

namespace deltaeng {

// Changes the bytes of a block of a source in place as they are loaded:
// the bytes of the source from |offset| on, |size| of them. |offset| is a
// multiple of CachedReader::kBlockSize; |size| is kBlockSize, or less for
// the last block of the source.
class BlockFilter {
 public:
  virtual ~BlockFilter() = default;
  virtual void Filter(uint64_t offset, uint8_t* bytes, size_t size) const = 0;
};

class CachedReader : public Reader {
 public:
  // Small blocks: a short read that misses costs a load of one block (and
  // its filtering), however little of it the read needs.
  static constexpr size_t kBlockSize = 64 * 1024;
  static constexpr size_t kDefaultCapacity = 128;  // 8 MiB

  // Reads |base| through the cache; |filter|, when not null, changes each
  // block as it is loaded, so that the reader shows the filtered source.
  explicit CachedReader(Reader& base, const BlockFilter* filter = nullptr,
                        size_t capacity = kDefaultCapacity);
  ~CachedReader() override;
  CachedReader(const CachedReader&) = delete;
  CachedReader& operator=(const CachedReader&) = delete;

  // Blocks filtered ahead of a read that goes on from block to block.
  static constexpr size_t kFilteredAhead = 8;

  uint64_t Size() const override { return base_.Size(); }
  bool ReadAt(uint64_t offset, void* out, size_t size) override;

  // How many blocks were read from the base source so far.
  uint64_t loads() const { return loads_; }

 private:
  struct Slot {
    ReusedBytes bytes;  // kBlockSize of them, once the slot is first used
    size_t size = 0;    // of them, the block's
    uint64_t block = 0;
    uint64_t last_use = 0;
    bool held = false;
    bool ahead = false;  // handed to the filtering thread, not waited for yet
    bool touched = false;  // read since it was loaded
  };
  class Ahead;
  // The slot that holds |block|, loading it when needed; null when the
  // base source cannot be read. |going_on|: a run of reads longer than a
  // block reaches it from its start.
  const Slot* Fetch(uint64_t block, bool going_on);
  // How many of the |size| bytes from |offset| (the start of a block) lie
  // in whole blocks that are not held, counted from the first one.
  size_t UnheldWholeBlocks(uint64_t offset, size_t size) const;
  // Reads those bytes from the source into |out| and filters them there.
  bool ReadPast(uint64_t offset, uint8_t* out, size_t size);
  // The slot to load a block into: a free one or the least recently used,
  // never |keep| nor one filtered ahead; with |reclaim|, when every other
  // slot is filtered ahead, the oldest of them once its filtering is done.
  // slots_.size() when there is none.
  size_t Victim(const Slot* keep, bool reclaim);
  // Loads |block| into |slot|, unfiltered.
  bool Load(uint64_t block, size_t victim);
  // Hands the blocks after |block| that are not held to the filtering
  // thread, up to kFilteredAhead of them, never in the slot |reading|.
  void FilterAhead(uint64_t block, const Slot* reading);

  Reader& base_;
  const BlockFilter* filter_;
  std::vector<Slot> slots_;
  // For each block of the source, its slot plus one, or 0 when not held.
  std::vector<uint32_t> slot_of_;
  uint64_t clock_ = 0;
  uint64_t end_of_last_read_ = 0;
  uint64_t run_ = 0;  // bytes read in a row up to end_of_last_read_
  uint64_t loads_ = 0;
  std::unique_ptr<Ahead> ahead_;  // with a filter, once a read goes on
};

}  // namespace deltaeng
