#include "deltaeng/bytes/reused_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace deltaeng {
namespace {

// Sizes that nothing else in these tests asks for, so that what other
// tests gave back does not answer them.
constexpr size_t kOdd = 7654321;

TEST(ReusedMemory, GivenMemoryServesTheNextBufferOfAboutItsSizeOnce) {
  size_t capacity = 0;
  void* first = TakeMemory(kOdd, &capacity);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(capacity, kOdd);
  std::memset(first, 0xAB, capacity);
  GiveMemory(first, capacity);

  size_t again_capacity = 0;
  void* again = TakeMemory(kOdd - 1000, &again_capacity);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again_capacity, kOdd);
  // Taken once: the next buffer of that size is other memory.
  size_t other_capacity = 0;
  void* other = TakeMemory(kOdd - 1000, &other_capacity);
  EXPECT_NE(other, again);
  GiveMemory(other, other_capacity);
  GiveMemory(again, again_capacity);
}

TEST(ReusedMemory, MuchLargerOrSmallMemoryIsNotHandedOut) {
  size_t capacity = 0;
  void* large = TakeMemory(13000001, &capacity);
  GiveMemory(large, capacity);
  // Less than half of the kept block: fresh memory rather than waste.
  size_t half_capacity = 0;
  void* half = TakeMemory(6400000, &half_capacity);
  EXPECT_NE(half, large);
  EXPECT_EQ(half_capacity, 6400000u);
  GiveMemory(half, half_capacity);

  // Below the reused size, memory goes back to the C library at once.
  const size_t small = ReusedBytes::kReusedFrom - 1;
  size_t small_capacity = 0;
  void* first = TakeMemory(small, &small_capacity);
  EXPECT_EQ(small_capacity, small);
  GiveMemory(first, small_capacity);
}

TEST(ReusedMemory, BuffersHoldTheirBytesAndGoBackWhenTheyGo) {
  uint8_t* seen = nullptr;
  {
    ReusedBytes buffer(kOdd + 3);
    std::memset(buffer.data(), 0x5A, kOdd + 3);
    ReusedBytes moved = std::move(buffer);
    EXPECT_EQ(buffer.data(), nullptr);
    seen = moved.data();
  }
  ReusedBytes next(kOdd + 3);
  EXPECT_EQ(next.data(), seen);
}

TEST(ReusedMemory, ReleasedMemoryIsNotHandedOutAgain) {
  size_t capacity = 0;
  void* larger = TakeMemory(kOdd + 100, &capacity);
  GiveMemory(larger, capacity);
  ReleaseKeptMemory();
  // Kept, the larger block would serve; released, the memory is fresh and
  // of the size asked.
  size_t again_capacity = 0;
  void* again = TakeMemory(kOdd, &again_capacity);
  EXPECT_EQ(again_capacity, kOdd);
  GiveMemory(again, again_capacity);
}

}  // namespace
}  // namespace deltaeng
