/*
 * Tests blocks through their handles and the code of the last operation. That code has to be read
 * right after the call it belongs to, since the next block operation overwrites it.
 */
#include "strings/mem_block.h"

#include <cstring>

#include <gtest/gtest.h>

namespace strings {
namespace {

TEST(MemBlock, NewBlockGivesWritableBytesOfItsSize) {
  MemBlock* block = NewBlock(10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LastBlockError(), kBlockOk);
  EXPECT_EQ(BlockSize(block), 10);
  std::memset(BlockData(block), 0x5A, 10);
  FreeBlock(block);
  EXPECT_EQ(LastBlockError(), kBlockOk);
}

TEST(MemBlock, EmptyBlockHasANonNullPointer) {
  MemBlock* block = NewBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(BlockData(block), nullptr);
  EXPECT_EQ(BlockSize(block), 0);
  FreeBlock(block);
}

TEST(MemBlock, NegativeSizeGivesNoBlock) {
  EXPECT_EQ(NewBlock(-1), nullptr);
  EXPECT_EQ(LastBlockError(), kBlockOutOfMemory);
}

// The list runs last, kept, first, so the two frees take out its tail and its head, and the block
// between them must survive both.
TEST(MemBlock, FreeingTwiceIsRecognisedAndHarmless) {
  MemBlock* first = NewBlock(4);
  MemBlock* kept = NewBlock(4);
  MemBlock* last = NewBlock(4);
  std::memcpy(BlockData(kept), "keep", 4);
  FreeBlock(first);
  FreeBlock(last);
  // No block is made after the frees, because a new one could reuse the address and make the old
  // handle look live.
  FreeBlock(first);
  EXPECT_EQ(LastBlockError(), kBlockNotLive);
  FreeBlock(nullptr);
  EXPECT_EQ(LastBlockError(), kBlockNotLive);
  // The block still live is untouched and still in the list.
  EXPECT_EQ(std::memcmp(BlockData(kept), "keep", 4), 0);
  // The BlockData call just above has replaced kBlockNotLive with kBlockOk.
  EXPECT_EQ(LastBlockError(), kBlockOk);
  FreeBlock(kept);
  EXPECT_EQ(LastBlockError(), kBlockOk);
  FreeBlock(kept);
  EXPECT_EQ(LastBlockError(), kBlockNotLive);
}

}  // namespace
}  // namespace strings
