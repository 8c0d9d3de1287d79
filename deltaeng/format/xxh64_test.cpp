#include "deltaeng/format/xxh64.h"

#include <gtest/gtest.h>

#include <vector>

namespace deltaeng {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  for (uint32_t i = 0; i < size; ++i) data[i] = (i * 2654435761u) >> 13;
  return data;
}

// Reference values computed by an independent implementation over the
// first |size| bytes of Pattern: they cover every tail length and the
// 32-byte stripes.
const struct {
  size_t size;
  uint64_t hash;
} kCases[] = {
    {0, 0xef46db3751d8e999ull},    {1, 0xe934a84adb052768ull},
    {3, 0x28823e205e353f69ull},    {4, 0x91b65bbe720c34cfull},
    {7, 0xe2400cdea02ee3c5ull},    {8, 0x521fd2878ea69d17ull},
    {31, 0xb74baa9042b94deeull},   {32, 0x4e13111ced6f735dull},
    {33, 0xf7b9faf20b3bce63ull},   {63, 0x35f935e6044a08adull},
    {64, 0xcd91daec2c21766full},   {100, 0xd61ea92c5ae13676ull},
    {1000, 0xb260521730b6d8d9ull},
};

TEST(Xxh64, MatchesReferenceValues) {
  const std::vector<uint8_t> data = Pattern(1000);
  for (const auto& c : kCases)
    EXPECT_EQ(Xxh64::Of(data.data(), c.size), c.hash) << c.size << " bytes";
  EXPECT_EQ(Xxh64::Of("abc", 3), 0x44bc2cf5ad770999ull);
}

TEST(Xxh64, PiecesGiveTheSameValueAsTheWhole) {
  const std::vector<uint8_t> data = Pattern(1000);
  for (size_t piece : {1, 5, 31, 32, 33, 97}) {
    Xxh64 hash;
    for (size_t at = 0; at < data.size(); at += piece)
      hash.Update(data.data() + at, std::min(piece, data.size() - at));
    EXPECT_EQ(hash.Digest(), 0xb260521730b6d8d9ull) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace deltaeng
