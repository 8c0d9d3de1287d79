#include "deltaeng/testing/test_data.h"

#include <algorithm>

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

std::vector<uint8_t> X86Code(size_t functions, size_t inserted, uint64_t seed, bool local) {
  TestRandom random(seed);
  std::vector<uint8_t> code;
  std::vector<size_t> starts;
  for (size_t f = 0; f < functions; ++f) {
    if (f == functions / 2) code.insert(code.end(), inserted, 0x90);
    starts.push_back(code.size());
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 12; ++j) code.push_back(uint8_t(random.Below(0xE0)));
      const size_t nearby = std::min<size_t>(starts.size(), 16);
      const size_t target = local && random.Below(2) == 0
                                ? starts[starts.size() - 1 - random.Below(nearby)]
                                : starts[random.Below(nearby)];
      code.push_back(0xE8);
      const uint32_t distance = uint32_t(target - (code.size() + 4));
      for (int k = 0; k < 4; ++k) code.push_back(uint8_t(distance >> (8 * k)));
    }
  }
  return code;
}

std::vector<uint8_t> ReadInPieces(Reader& source, size_t piece) {
  std::vector<uint8_t> bytes(static_cast<size_t>(source.Size()));
  for (size_t at = 0; at < bytes.size(); at += piece)
    if (!source.ReadAt(at, bytes.data() + at, std::min(piece, bytes.size() - at))) return {};
  return bytes;
}

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Both programs are laid out at their full size first and then filled in:
// GCC 12 at -O3 wrongly reports an out-of-bounds copy inside a vector's
// insert() of the code behind the headers.
std::vector<uint8_t> PeProgram(uint16_t machine, const std::vector<uint8_t>& code) {
  std::vector<uint8_t> f(0x400 + code.size() + 0x200, 0xDA);
  std::fill(f.begin(), f.begin() + 0x400, 0);
  std::copy(code.begin(), code.end(), f.begin() + 0x400);
  f[0] = 'M', f[1] = 'Z';
  Put32(f, 0x3C, 0x80);
  Put32(f, 0x80, 0x00004550);
  f[0x84] = uint8_t(machine), f[0x85] = uint8_t(machine >> 8);
  f[0x86] = 2;     // sections
  f[0x94] = 0xE0;  // optional header size
  const size_t table = 0x80 + 24 + 0xE0;
  const size_t data_address = 0x1000 + (code.size() + 0xFFF) / 0x1000 * 0x1000;
  Put32(f, table + 12, 0x1000), Put32(f, table + 16, code.size()), Put32(f, table + 20, 0x400);
  Put32(f, table + 36, 0x60000020);  // code, executed, read
  Put32(f, table + 52, data_address), Put32(f, table + 56, 0x200);
  Put32(f, table + 60, 0x400 + code.size());
  Put32(f, table + 76, 0xC0000040);  // data, read, written
  return f;
}

std::vector<uint8_t> ElfProgram(bool wide, uint16_t machine, const std::vector<uint8_t>& code) {
  const size_t entry = wide ? 64 : 40, table = (0x200 + code.size() + 0x100 + 15) / 16 * 16;
  std::vector<uint8_t> f(table + 3 * entry, 0);
  std::copy(code.begin(), code.end(), f.begin() + 0x200);
  std::fill(f.begin() + 0x200 + code.size(), f.begin() + table, 0xDA);
  Put32(f, 0, 0x464C457F);
  f[4] = wide ? 2 : 1, f[5] = 1;  // class, little-endian
  f[18] = uint8_t(machine);
  Put32(f, wide ? 0x28 : 0x20, table);
  f[wide ? 0x3A : 0x2E] = uint8_t(entry);
  f[wide ? 0x3C : 0x30] = 3;
  struct Section { uint32_t type, flags; size_t offset, size; };
  const Section sections[] = {{1, 6, 0x200, code.size()},           // bits, executed
                              {1, 3, 0x200 + code.size(), 0x100},   // bits, written
                              {8, 6, 0x300 + code.size(), 0x100}};  // no bits
  // Loaded at 0x8048000 plus their offset.
  for (size_t i = 0; i < 3; ++i) {
    const size_t s = table + i * entry;
    Put32(f, s + 4, sections[i].type);
    Put32(f, s + 8, sections[i].flags);
    Put32(f, s + (wide ? 0x10 : 0x0C), 0x8048000 + sections[i].offset);
    Put32(f, s + (wide ? 0x18 : 0x10), sections[i].offset);
    Put32(f, s + (wide ? 0x20 : 0x14), sections[i].size);
  }
  return f;
}

}  // namespace deltaeng

namespace deltaeng {

std::vector<uint8_t> AssemblePatch(PatchTable table,
                                   const std::vector<std::vector<uint8_t>>& data,
                                   uint16_t version) {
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
