#include "deltaeng/bytes/block_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kBlock = CachedReader::kBlockSize;

// A source in memory that counts the reads made of it and can fail them.
class CountingReader : public MemoryReader {
 public:
  using MemoryReader::MemoryReader;
  bool ReadAt(uint64_t offset, void* out, size_t size) override {
    ++reads;
    return !fail && MemoryReader::ReadAt(offset, out, size);
  }
  int reads = 0;
  bool fail = false;
};

Bytes Read(Reader& reader, uint64_t offset, size_t size) {
  Bytes out(size);
  EXPECT_TRUE(reader.ReadAt(offset, out.data(), size)) << offset << "+" << size;
  return out;
}

TEST(CachedReader, ShortScatteredReadsLoadEachBlockOnce) {
  const Bytes source = RandomBytes(3 * kBlock + 1000, 1);  // a short last block
  CountingReader base(source);
  CachedReader cached(base);
  TestRandom random(2);
  for (int i = 0; i < 2000; ++i) {
    const size_t size = 1 + random.Below(40);
    const uint64_t offset = random.Below(source.size() - size + 1);
    ASSERT_EQ(Read(cached, offset, size),
              Bytes(source.begin() + offset, source.begin() + offset + size));
  }
  EXPECT_EQ(base.reads, 4);
  EXPECT_EQ(cached.loads(), 4u);
}

TEST(CachedReader, ReadsAcrossBlocksAndAtTheEnds) {
  const Bytes source = RandomBytes(2 * kBlock + 7, 3);
  CountingReader base(source);
  CachedReader cached(base, nullptr, 1);  // one block: every crossing reloads
  struct Case { uint64_t offset; size_t size; };
  for (const Case& c : {Case{kBlock - 3, 6}, Case{0, source.size()}, Case{source.size() - 7, 7},
                        Case{source.size(), 0}, Case{kBlock, kBlock}}) {
    EXPECT_EQ(Read(cached, c.offset, c.size),
              Bytes(source.begin() + c.offset, source.begin() + c.offset + c.size));
  }
  uint8_t byte = 0;
  EXPECT_FALSE(cached.ReadAt(source.size(), &byte, 1));
  EXPECT_FALSE(cached.ReadAt(UINT64_MAX, &byte, 1));
  EXPECT_FALSE(cached.ReadAt(source.size() - 3, &byte, SIZE_MAX));
}

TEST(CachedReader, KeepsAtMostItsCapacityAndDropsTheLeastRecentlyUsed) {
  const Bytes source = RandomBytes(4 * kBlock, 4);
  struct Case { std::vector<uint64_t> blocks; int loads; };
  const Case cases[] = {
      {{0, 1, 2, 0}, 4},        // 0 is the oldest when 2 comes
      {{0, 1, 0, 2, 0}, 3},     // 1 is, so 0 stays
      {{0, 1, 0, 1, 0, 1}, 2},
      {{0, 1, 2, 3, 0, 1, 2, 3}, 8},
  };
  for (const Case& c : cases) {
    CountingReader base(source);
    CachedReader cached(base, nullptr, 2);
    for (uint64_t block : c.blocks) {
      const uint64_t offset = block * kBlock + 5;
      ASSERT_EQ(Read(cached, offset, 1), Bytes(1, source[offset]));
    }
    EXPECT_EQ(base.reads, c.loads) << ::testing::PrintToString(c.blocks);
  }
}

TEST(CachedReader, AFailedLoadFailsTheReadAndIsTriedAgain) {
  const Bytes source = RandomBytes(kBlock + 10, 5);
  CountingReader base(source);
  CachedReader cached(base, nullptr, 1);
  base.fail = true;
  uint8_t byte = 0;
  EXPECT_FALSE(cached.ReadAt(3, &byte, 1));
  base.fail = false;
  EXPECT_EQ(Read(cached, 3, 1), Bytes(1, source[3]));
  EXPECT_EQ(Read(cached, kBlock + 9, 1), Bytes(1, source[kBlock + 9]));
}

TEST(CachedReader, ReadsOfWholeBlocksNotHeldGoStraightToTheSource) {
  const Bytes source = RandomBytes(5 * kBlock + 10, 7);
  struct Case {
    const char* what;
    uint64_t offset;
    size_t size;
    int reads;  // of the source, with block 2 held before
  };
  const Case cases[] = {
      {"three whole blocks at once", 3 * kBlock, 2 * kBlock + 10, 1},
      {"around the held block, which comes from the cache", 0, 5 * kBlock + 10, 2},
      {"a part of a block is loaded", kBlock + 1, kBlock - 1, 1},
      {"a part of the held block, a whole one, a part loaded", 3 * kBlock - 1, kBlock + 2, 2},
  };
  for (const Case& c : cases) {
    CountingReader base(source);
    CachedReader cached(base, nullptr, 1);
    ASSERT_EQ(Read(cached, 2 * kBlock + 5, 1), Bytes(1, source[2 * kBlock + 5]));
    base.reads = 0;
    EXPECT_EQ(Read(cached, c.offset, c.size),
              Bytes(source.begin() + c.offset, source.begin() + c.offset + c.size))
        << c.what;
    EXPECT_EQ(base.reads, c.reads) << c.what;
  }
}

// Adds the low byte of each byte's offset, so that a block filtered at the
// wrong offset shows.
class OffsetFilter : public BlockFilter {
 public:
  void Filter(uint64_t offset, uint8_t* bytes, size_t size) const override {
    EXPECT_EQ(offset % kBlock, 0u);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(bytes[i] + offset + i);
  }
};

TEST(CachedReader, ShowsTheSourceAsItsFilterChangesEachBlock) {
  const Bytes source = RandomBytes(2 * kBlock + 100, 6);
  Bytes filtered = source;
  OffsetFilter filter;
  filter.Filter(0, filtered.data(), kBlock);
  filter.Filter(kBlock, filtered.data() + kBlock, kBlock);
  filter.Filter(2 * kBlock, filtered.data() + 2 * kBlock, 100);
  MemoryReader base(source);
  CachedReader cached(base, &filter, 1);
  EXPECT_EQ(Read(cached, 0, filtered.size()), filtered);
  EXPECT_EQ(Read(cached, kBlock - 50, 200),
            Bytes(filtered.begin() + kBlock - 50, filtered.begin() + kBlock + 150));
}

TEST(CachedReader, AReadGoingOnFromBlockToBlockIsFilteredAhead) {
  const Bytes source = RandomBytes(40 * kBlock + 123, 8);
  Bytes filtered = source;
  OffsetFilter filter;
  for (size_t at = 0; at < source.size(); at += kBlock)
    filter.Filter(at, filtered.data() + at, std::min(kBlock, source.size() - at));
  CountingReader base(source);
  CachedReader cached(base, &filter);
  EXPECT_EQ(Read(cached, kBlock - 1, 2), Bytes(filtered.begin() + kBlock - 1,
                                               filtered.begin() + kBlock + 1));
  EXPECT_EQ(cached.loads(), 2u) << "a short read that crosses a block is no run";
  EXPECT_EQ(Read(cached, kBlock + 1, 2 * kBlock), Bytes(filtered.begin() + kBlock + 1,
                                                       filtered.begin() + 3 * kBlock + 1));
  // Block 2 goes straight from the source, block 3 is loaded, 4 to 11 ahead.
  EXPECT_EQ(cached.loads(), 3 + CachedReader::kFilteredAhead) << "block 3 follows a run";
  // Pieces that cross blocks, in order, and some scattered ones between.
  TestRandom random(9);
  for (uint64_t at = kBlock + 1; at < source.size();) {
    const size_t size = std::min<size_t>(1 + random.Below(3 * kBlock / 2), source.size() - at);
    ASSERT_EQ(Read(cached, at, size), Bytes(filtered.begin() + at, filtered.begin() + at + size));
    const uint64_t scattered = random.Below(source.size() - 10);
    ASSERT_EQ(Read(cached, scattered, 10),
              Bytes(filtered.begin() + scattered, filtered.begin() + scattered + 10));
    at += size;
  }
}

// Reads that go on across a block at one place, then jump to another, leave
// blocks filtered ahead that nobody reads; in a small cache they must make
// room again, and never take the place of the block being read.
TEST(CachedReader, BlocksFilteredAheadAndNeverReadMakeRoomAgain) {
  const Bytes source = RandomBytes(200 * kBlock, 10);
  Bytes filtered = source;
  OffsetFilter filter;
  for (size_t at = 0; at < source.size(); at += kBlock)
    filter.Filter(at, filtered.data() + at, kBlock);
  MemoryReader base(source);
  for (size_t capacity : {CachedReader::kFilteredAhead + 2, CachedReader::kFilteredAhead + 3,
                          size_t{32}}) {
    CachedReader cached(base, &filter, capacity);
    TestRandom random(11);
    for (int jump = 0; jump < 200; ++jump) {
      const uint64_t at = (1 + random.Below(198)) * kBlock - 10;
      ASSERT_EQ(Read(cached, at, 20), Bytes(filtered.begin() + at, filtered.begin() + at + 20))
          << "capacity " << capacity << ", jump " << jump;
    }
  }
}

}  // namespace
}  // namespace deltaeng
