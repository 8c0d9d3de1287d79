#include "deltaeng/test_data.h"

namespace deltaeng {

uint64_t TestRandom::Next() {
  // SplitMix64.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::vector<uint8_t> RandomBytes(size_t size, uint64_t seed) {
  TestRandom random(seed);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i += 8) {
    uint64_t value = random.Next();
    for (size_t j = i; j < i + 8 && j < size; ++j, value >>= 8)
      bytes[j] = static_cast<uint8_t>(value);
  }
  return bytes;
}

std::vector<uint8_t> Edited(const std::vector<uint8_t>& old, double fraction,
                            uint64_t seed) {
  TestRandom random(seed);
  std::vector<uint8_t> out;
  out.reserve(old.size() + old.size() / 16);
  // Edits average 32 bytes; the gap between them keeps the fraction.
  const uint64_t gap = static_cast<uint64_t>(32 / (fraction > 0 ? fraction : 1e-9));
  size_t at = 0;
  while (at < old.size()) {
    size_t keep = static_cast<size_t>(random.Below(2 * gap + 1));
    if (keep > old.size() - at) keep = old.size() - at;
    out.insert(out.end(), old.begin() + at, old.begin() + at + keep);
    at += keep;
    if (at >= old.size()) break;
    const size_t length = 1 + static_cast<size_t>(random.Below(64));
    const uint64_t kind = random.Below(3);
    if (kind != 2)  // change or insert: new bytes
      for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(random.Next()));
    if (kind != 1)  // change or remove: skip old bytes
      at += length < old.size() - at ? length : old.size() - at;
  }
  return out;
}

}  // namespace deltaeng

namespace deltaeng {

std::vector<uint8_t> AssemblePatch(PatchTable table,
                                   const std::vector<std::vector<uint8_t>>& data) {
  uint64_t at = DataAreaStart(table);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const size_t size = i < data.size() ? data[i].size() : 0;
    table.entries[i].data_offset = size > 0 ? at : 0;
    table.entries[i].data_size = size;
    at += size;
  }
  const std::string head = EncodePatchHead(table);
  std::vector<uint8_t> out(head.begin(), head.end());
  for (const auto& bytes : data) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

}  // namespace deltaeng
