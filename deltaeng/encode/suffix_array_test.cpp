#include "deltaeng/encode/suffix_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<int32_t> SortedByComparison(const Bytes& text) {
  std::vector<int32_t> sa(text.size());
  std::iota(sa.begin(), sa.end(), 0);
  std::sort(sa.begin(), sa.end(), [&](int32_t a, int32_t b) {
    return std::lexicographical_compare(text.begin() + a, text.end(), text.begin() + b,
                                        text.end());
  });
  return sa;
}

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Runs of |period| random bytes over an alphabet of |letters|, repeated with
// a few changes: deep recursion, many equal substrings.
Bytes Repetitive(size_t size, size_t period, int letters, uint64_t seed) {
  TestRandom random(seed);
  Bytes unit(period);
  for (auto& b : unit) b = uint8_t('a' + random.Below(letters));
  Bytes out;
  while (out.size() < size) {
    out.insert(out.end(), unit.begin(), unit.end());
    out[random.Below(out.size())] = uint8_t('a' + random.Below(letters));
  }
  out.resize(size);
  return out;
}

TEST(SuffixArray, SortsEverySuffix) {
  Bytes binary = RandomBytes(3000, 1);
  for (auto& b : binary) b &= 1;
  const struct {
    const char* name;
    Bytes text;
  } cases[] = {
      {"empty", {}},
      {"one byte", Of("x")},
      {"two equal bytes", Of("zz")},
      {"banana", Of("banana")},
      {"mississippi", Of("mississippi")},
      {"one letter repeated", Bytes(1000, 'a')},
      {"descending", Of("zyxwvutsrqponmlkjihgfedcba")},
      {"two letters alternating", Of(std::string(2001, 'a').replace(1, 1, "b") + "abababab")},
      {"every byte value", [] {
         Bytes b(512);
         for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(255 - i % 256);
         return b;
       }()},
      {"random bytes", RandomBytes(3000, 2)},
      {"random bits", binary},
      {"repeating with changes", Repetitive(4000, 37, 3, 3)},
      {"long period", Repetitive(4000, 700, 2, 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildSuffixArray(c.text.data(), c.text.size()), SortedByComparison(c.text))
        << c.name;
  }
}

}  // namespace
}  // namespace deltaeng
