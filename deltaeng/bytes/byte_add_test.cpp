#include "deltaeng/bytes/byte_add.h"

#include <gtest/gtest.h>

#include <vector>

#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

// Every pair of byte values, at every place of a word, and sizes that end
// inside a word.
TEST(AddBytes, AddsEachByteModulo256) {
  std::vector<uint8_t> to, by;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      to.push_back(uint8_t(a));
      by.push_back(uint8_t(b));
    }
  const std::vector<uint8_t> random = RandomBytes(1000, 1);
  to.insert(to.end(), random.begin(), random.end());
  by.insert(by.end(), random.rbegin(), random.rend());
  for (size_t skip : {0, 1, 3}) {
    for (size_t size : {to.size() - skip, size_t(7), size_t(0)}) {
      std::vector<uint8_t> sum(to.begin() + skip, to.begin() + skip + size);
      AddBytes(sum.data(), by.data() + skip, size);
      for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(sum[i], uint8_t(to[skip + i] + by[skip + i])) << skip << " " << size << " " << i;
    }
  }
}

}  // namespace
}  // namespace deltaeng
