#include "deltaeng/methods/vcdiff/vcdiff_format.h"

namespace deltaeng {
namespace vcdiff {
namespace {

std::array<CodeEntry, 256> BuildDefaultCodeTable() {
  std::array<CodeEntry, 256> table{};
  size_t i = 0;
  table[i++].first = {kRun, 0, 0};
  for (int size = 0; size <= 17; ++size) table[i++].first = {kAdd, uint8_t(size), 0};
  for (int mode = 0; mode < kModeCount; ++mode) {
    table[i++].first = {kCopy, 0, uint8_t(mode)};
    for (int size = 4; size <= 18; ++size)
      table[i++].first = {kCopy, uint8_t(size), uint8_t(mode)};
  }
  for (int mode = 0; mode < kModeCount; ++mode) {
    const int largest_copy = mode < kFirstSameMode ? 6 : 4;
    for (int add = 1; add <= 4; ++add) {
      for (int copy = 4; copy <= largest_copy; ++copy)
        table[i++] = {{kAdd, uint8_t(add), 0}, {kCopy, uint8_t(copy), uint8_t(mode)}};
    }
  }
  for (int mode = 0; mode < kModeCount; ++mode)
    table[i++] = {{kCopy, 4, uint8_t(mode)}, {kAdd, 1, 0}};
  return table;
}

}  // namespace

const std::array<CodeEntry, 256>& DefaultCodeTable() {
  static const std::array<CodeEntry, 256> table = BuildDefaultCodeTable();
  return table;
}

void AddressCache::Reset() {
  for (uint64_t& a : near_) a = 0;
  next_near_ = 0;
  for (uint64_t& a : same_) a = 0;
}

void AddressCache::Update(uint64_t address) {
  near_[next_near_] = address;
  next_near_ = (next_near_ + 1) % kNearSlots;
  same_[address % (kSameSlots * 256)] = address;
}

void AppendInteger(std::string& out, uint64_t value) {
  char digits[10];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<char>(digits[--n] | 0x80));
  out.push_back(digits[0]);
}

size_t IntegerLength(uint64_t value) {
  size_t n = 1;
  while (value >>= 7) ++n;
  return n;
}

}  // namespace vcdiff
}  // namespace deltaeng
