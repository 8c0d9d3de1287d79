/*
 * Sends small records through blocks and back, and checks sizes, header bytes, byte swapping and
 * the refusal of cut blocks. Sample streams a number, a counted list and a text, so its record
 * mixes fixed and variable sizes. Two tests build or cut the bytes by hand to reach input that
 * SerializeToBlock does not make.
 */
#include "strings/serializable.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace strings {
namespace {

// A record with a count-driven list, like the resource map.
class Sample : public Serializable {
 public:
  void Stream(FieldStream& stream, int32_t) override {
    stream.StreamInt32(&number, 1);
    int32_t count = static_cast<int32_t>(items.size());
    stream.StreamInt32(&count, 1);
    if (stream.IsReading()) {
      // An item takes two bytes, so a count above half of what is left cannot be true. The check
      // stands before resize, which would otherwise turn a damaged or negative count into a huge
      // allocation.
      if (count < 0 || count > stream.Remaining() / 2) {
        stream.Fail();
        return;
      }
      items.resize(count);
    }
    stream.StreamInt16(items.data(), count);
    stream.StreamText(&name);
  }
  uint32_t TypeCode() const override { return 0x74657374; }

  int32_t number = 0;
  std::vector<int16_t> items;
  ResourceName name;
};

TEST(Serializable, RoundTripKeepsFieldsAndVersion) {
  Sample out;
  out.number = -5;
  out.items = {1, 2, 3};
  out.name.Assign("name");
  MemBlock* block = SerializeToBlock(out, 7);
  ASSERT_NE(block, nullptr);
  // 4 + 4 + 6 + "name" and its NUL, padded to 20.
  EXPECT_EQ(BlockSize(block), 12 + 20);
  const char* data = BlockData(block);
  // The type code 0x74657374 lies low byte first on a little-endian machine, so its bytes read
  // "tset".
  EXPECT_EQ(std::memcmp(data, "\0\0\0\0\7\0\0\0tset", 12), 0);

  Sample in;
  int32_t version = 0;
  EXPECT_TRUE(DeserializeBlock(in, block, &version));
  EXPECT_EQ(version, 7);
  EXPECT_EQ(in.number, -5);
  EXPECT_EQ(in.items, out.items);
  EXPECT_STREQ(in.name.Text(), "name");
  FreeBlock(block);
}

TEST(Serializable, BaseStreamsNothingAndNamesItsType) {
  Serializable base;
  MemBlock* block = SerializeToBlock(base, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(BlockSize(block), 12);
  uint32_t type;
  std::memcpy(&type, BlockData(block) + 8, 4);
  EXPECT_EQ(type, kDefaultSerialTypeCode);
  FreeBlock(block);
}

TEST(Serializable, NonZeroMarkSwapsFields) {
  // The mark 1 makes the number's bytes 0, 0, 1, 0 read as 256. The version stays in machine order
  // and reads as 3.
  const char bytes[] = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 1, 0, 0, 0, 0, 0, 'x', 0};
  MemBlock* block = NewBlock(sizeof bytes);
  std::memcpy(BlockData(block), bytes, sizeof bytes);
  Sample in;
  int32_t version = 0;
  EXPECT_TRUE(DeserializeBlock(in, block, &version));
  EXPECT_EQ(version, 3);
  EXPECT_EQ(in.number, 256);
  EXPECT_TRUE(in.items.empty());
  EXPECT_STREQ(in.name.Text(), "x");
  FreeBlock(block);
}

TEST(Serializable, TruncatedBlockIsReportedDamaged) {
  Sample out;
  out.items = {1, 2, 3, 4};
  out.name.Assign("abc");
  MemBlock* whole = SerializeToBlock(out, 1);
  // Sizes below 12 fail at the header check, the others inside a field; the last one lacks just
  // the NUL of "abc".
  for (int32_t size = 0; size < BlockSize(whole); ++size) {
    MemBlock* cut = NewBlock(size);
    std::memcpy(BlockData(cut), BlockData(whole), size);
    Sample in;
    int32_t version = 0;
    EXPECT_FALSE(DeserializeBlock(in, cut, &version)) << size;
    FreeBlock(cut);
  }
  FreeBlock(whole);
}

}  // namespace
}  // namespace strings
