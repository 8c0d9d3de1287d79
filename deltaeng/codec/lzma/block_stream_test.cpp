#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/codec/lzma/block_stream_reader.h"
#include "deltaeng/codec/lzma/lzma_blocks_ahead.h"
#include "deltaeng/encode/block_stream_writer.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Status Unpack(const Bytes& packed, uint64_t size, Bytes* out, size_t piece = 100000) {
  MemoryReader in(packed);
  BlockStreamReader reader(in, size);
  Status status = reader.Start();
  out->clear();
  while (status.ok() && reader.left() > 0) {
    Bytes part(std::min<uint64_t>(piece, reader.left()));
    status = reader.Read(part.data(), part.size());
    if (status.ok()) out->insert(out->end(), part.begin(), part.end());
  }
  return status.ok() ? reader.Finish() : status;
}

// A block written by hand: of |kind|, with these lengths and bytes.
Bytes Block(uint8_t kind, uint32_t unpacked, const Bytes& bytes) {
  blocks::BlockHeader header;
  header.kind = kind;
  header.unpacked = unpacked;
  header.packed = static_cast<uint32_t>(bytes.size());
  Bytes out(blocks::kHeaderSize);
  blocks::EncodeBlockHeader(header, out.data());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

Bytes Lzma(const Bytes& data) {
  Bytes packed;
  EXPECT_TRUE(PackLzma(data.data(), data.size(), 1u << 16, &packed));
  return packed;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(BlockStream, StoresWhatLzmaCannotShrinkAndPacksTheRest) {
  // Two full blocks and a short one: random bytes, then text-like ones.
  Bytes data = RandomBytes(blocks::kMaxBlock, 1);
  const Bytes text = CodeLike(blocks::kMaxBlock + 1000, 0, 2);
  data.insert(data.end(), text.begin(), text.end());
  Bytes packed;
  ASSERT_TRUE(PackBlocks(data.data(), data.size(), kLzmaModelGeneral, &packed));
  const blocks::BlockHeader first = blocks::DecodeBlockHeader(packed.data());
  EXPECT_EQ(first.kind, blocks::kStored);
  EXPECT_EQ(first.unpacked, blocks::kMaxBlock);
  EXPECT_EQ(first.packed, blocks::kMaxBlock);
  const blocks::BlockHeader second =
      blocks::DecodeBlockHeader(packed.data() + blocks::kHeaderSize + first.packed);
  EXPECT_EQ(second.kind, blocks::kLzma);
  EXPECT_LT(second.packed, blocks::kMaxBlock / 2);
  Bytes out;
  Status status = Unpack(packed, data.size(), &out, 1 << 20);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(out == data);

  // The same on several threads: the same bytes.
  Bytes side_by_side;
  ASSERT_TRUE(PackBlocks(data.data(), data.size(), kLzmaModelGeneral, &side_by_side,
                         [](size_t count, const std::function<void(size_t)>& task) {
                           for (size_t i = count; i-- > 0;) task(i);
                         }));
  EXPECT_TRUE(side_by_side == packed);
  Bytes none;
  ASSERT_TRUE(PackBlocks(nullptr, 0, kLzmaModelGeneral, &none));
  EXPECT_TRUE(none.empty());
}

TEST(BlockStream, RefusesBlocksThatDoNotFit) {
  const Bytes abc = {'a', 'b', 'c'};
  const Bytes good = Join({Block(blocks::kStored, 3, abc), Block(blocks::kLzma, 3, Lzma(abc))});
  Bytes out;
  Status status = Unpack(good, 6, &out, 2);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(out, (Bytes{'a', 'b', 'c', 'a', 'b', 'c'}));
  const struct {
    const char* name;
    Bytes stream;
    uint64_t size;
    const char* message;
  } cases[] = {
      {"unknown kind", Block(2, 3, abc), 3, "unknown kind"},
      {"empty block", Join({Block(blocks::kStored, 0, {}), Block(blocks::kStored, 3, abc)}), 3,
       "wrong length"},
      {"block above 4 MiB", Block(blocks::kStored, blocks::kMaxBlock + 1, abc), 3,
       "wrong length"},
      {"stored lengths differ", Block(blocks::kStored, 2, abc), 2, "lengths differ"},
      {"past the stream's size", good, 5, "unpacks past the end"},
      {"short of the stream's size", good, 7, "ends inside a block's header"},
      {"no blocks for bytes", {}, 1, "ends inside a block's header"},
      {"blocks for no bytes", Block(blocks::kStored, 3, abc), 0, "goes on past its data"},
      {"bytes after the blocks", Join({good, Bytes{0}}), 6, "goes on past its data"},
      {"block past the end", Bytes(good.begin(), good.end() - 1), 6, "runs past the end"},
      {"LZMA block of other length", Block(blocks::kLzma, 4, Lzma(abc)), 4, "damaged"},
  };
  for (const auto& c : cases) {
    status = Unpack(c.stream, c.size, &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": "
                                                                 << status.message;
    EXPECT_LE(out.size(), c.size) << c.name;
  }
}

// A reader that counts how far into the stream it was read.
class ReachReader : public MemoryReader {
 public:
  using MemoryReader::MemoryReader;
  bool ReadAt(uint64_t offset, void* out, size_t size) override {
    reach = std::max<uint64_t>(reach, offset + size);
    return MemoryReader::ReadAt(offset, out, size);
  }
  uint64_t reach = 0;
};

// |count| LZMA blocks of 1 MiB, each of its own bytes, with a stored
// block after each: the data in *data.
Bytes ManyLzmaBlocks(int count, Bytes* data) {
  Bytes stream;
  data->clear();
  for (int i = 0; i < count; ++i) {
    Bytes block(LzmaBlocksAhead::kThreadFromUnpacked);
    for (size_t j = 0; j < block.size(); ++j) block[j] = uint8_t(j * (2 * i + 1) + j / 4096);
    const Bytes stored = RandomBytes(1000, i);
    stream = Join({stream, Block(blocks::kLzma, uint32_t(block.size()), Lzma(block)),
                   Block(blocks::kStored, uint32_t(stored.size()), stored)});
    *data = Join({*data, block, stored});
  }
  return stream;
}

TEST(BlockStream, UnpacksTheLzmaBlocksAheadWithinTheirBudget) {
  // More blocks than the budget holds.
  const int count = int(LzmaBlocksAhead::kBudget / LzmaBlocksAhead::kThreadFromUnpacked) + 4;
  Bytes data;
  const Bytes stream = ManyLzmaBlocks(count, &data);
  ReachReader in(stream);
  BlockStreamReader reader(in, data.size());
  ASSERT_TRUE(reader.Start().ok());
  Bytes first(10);
  ASSERT_TRUE(reader.Read(first.data(), first.size()).ok());
  EXPECT_GT(in.reach, stream.size() / count * 3) << "the blocks after the first are read ahead";
  EXPECT_LT(in.reach, stream.size()) << "the budget holds them back";
  EXPECT_LE(LzmaBlocksAhead::Held(), LzmaBlocksAhead::kBudget);

  // A second stream read at the same time shares the budget: it reads its
  // first block, and none ahead.
  ReachReader other_in(stream);
  BlockStreamReader other(other_in, data.size());
  ASSERT_TRUE(other.Start().ok());
  ASSERT_TRUE(other.Read(first.data(), first.size()).ok());
  EXPECT_LE(LzmaBlocksAhead::Held(), LzmaBlocksAhead::kBudget + data.size() / count +
                                        stream.size() / count);
  EXPECT_LE(other_in.reach, stream.size() / count + blocks::kHeaderSize);

  Bytes rest(data.size() - first.size());
  for (size_t at = 0; at < rest.size(); at += 77777)
    ASSERT_TRUE(reader.Read(rest.data() + at, std::min<size_t>(77777, rest.size() - at)).ok());
  EXPECT_TRUE(reader.Finish().ok());
  EXPECT_TRUE(Join({first, rest}) == data);
}

TEST(BlockStream, DamageAheadShowsWhenItsBlockIsReached) {
  Bytes data;
  const Bytes good = ManyLzmaBlocks(4, &data);
  const size_t block = good.size() / 4;
  struct Case {
    const char* what;
    size_t at;  // of the flipped byte, in the third pair of blocks
    bool in_header;
  };
  for (const Case& c : {Case{"LZMA data", 2 * block + blocks::kHeaderSize + 200, false},
                        Case{"LZMA header", 2 * block + 1, true}}) {
    Bytes stream = good;
    stream[c.at] ^= 0x40;
    Bytes out;
    const Status status = Unpack(stream, data.size(), &out, 4096);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.what;
    EXPECT_GE(out.size() + 4096, 2 * (data.size() / 4)) << "the first two pairs, up to the piece that fails: " << c.what;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << c.what;
  }
}

TEST(BlockStream, SurvivesEveryCutAndFlippedByte) {
  const Bytes text = CodeLike(3000, 0, 3);
  const Bytes random = RandomBytes(500, 4);
  const Bytes stream =
      Join({Block(blocks::kLzma, 3000, Lzma(text)), Block(blocks::kStored, 500, random)});
  const Bytes data = Join({text, random});
  Bytes out;
  for (size_t length = 0; length < stream.size(); ++length) {
    Status status = Unpack(Bytes(stream.begin(), stream.begin() + length), data.size(), &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length;
  }
  for (size_t at = 0; at < stream.size(); ++at) {
    Bytes flipped = stream;
    flipped[at] ^= 0x10;
    Status status = Unpack(flipped, data.size(), &out);
    EXPECT_LE(out.size(), data.size()) << "flip at " << at;
    // Stored bytes change without notice: the entry's hash catches that.
    if (status.ok()) {
      EXPECT_EQ(out.size(), data.size()) << "flip at " << at;
    }
  }
}

}  // namespace
}  // namespace deltaeng
