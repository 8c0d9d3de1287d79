#include "deltaeng/test_data.h"

namespace deltaeng {

uint64_t TestRandom::Next() {
  // SplitMix64.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Each draw yields 8 bytes, taken lowest first by shifting, so the machine's byte order plays no
// part.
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
    // Uniform from 0 to 2 * gap, so gap on average: a fraction of 0.25 gives a gap of 128 and
    // keeps 0 to 256 bytes.
    size_t keep = static_cast<size_t>(random.Below(2 * gap + 1));
    if (keep > old.size() - at) keep = old.size() - at;
    out.insert(out.end(), old.begin() + at, old.begin() + at + keep);
    at += keep;
    if (at >= old.size()) break;
    const size_t length = 1 + static_cast<size_t>(random.Below(64));
    // 0 changes, 1 inserts, 2 removes. A change swaps old bytes for as many new ones, unless fewer
    // old bytes are left at the end.
    const uint64_t kind = random.Below(3);
    if (kind != 2)  // change or insert: new bytes
      for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(random.Next()));
    if (kind != 1)  // change or remove: skip old bytes
      at += length < old.size() - at ? length : old.size() - at;
  }
  return out;
}

// The draws do not depend on shift, so two calls that differ only in shift give the same layout
// with different target bytes. A target is a position, not a distance from the call as in X86Code.
std::vector<uint8_t> CodeLike(size_t size, uint32_t shift, uint64_t seed) {
  static const uint8_t kInstructions[][4] = {
      {0x55, 0x89, 0xE5, 0x53}, {0x8B, 0x45, 0x08, 0x90}, {0x83, 0xC4, 0x10, 0x5D},
      {0x31, 0xC0, 0xC3, 0x90}, {0x8B, 0x4D, 0x0C, 0x51}, {0x6A, 0x00, 0x6A, 0x01}};
  TestRandom random(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    for (uint64_t n = 1 + random.Below(4); n > 0; --n) {
      const uint8_t* instruction = kInstructions[random.Below(6)];
      out.insert(out.end(), instruction, instruction + 4);
    }
    out.push_back(0xE8);
    const uint32_t target = uint32_t(random.Below(size)) + shift;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(target >> (8 * i)));
  }
  out.resize(size);
  return out;
}

}  // namespace deltaeng

namespace deltaeng {

std::vector<uint8_t> AssemblePatch(PatchTable table,
                                   const std::vector<std::vector<uint8_t>>& data,
                                   uint16_t version) {
  // The offsets hold only if the encoded head ends where DataAreaStart says, as the data follows
  // it directly. Sizes 10, 0 and 5 from a start of s give offsets s, 0 and s + 10.
  uint64_t at = DataAreaStart(table, version);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const size_t size = i < data.size() ? data[i].size() : 0;
    table.entries[i].data_offset = size > 0 ? at : 0;
    table.entries[i].data_size = size;
    at += size;
  }
  const std::string head = EncodePatchHead(table, version);
  std::vector<uint8_t> out(head.begin(), head.end());
  for (const auto& bytes : data) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

}  // namespace deltaeng
