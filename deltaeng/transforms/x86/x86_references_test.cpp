#include "deltaeng/transforms/x86/x86_references.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deltaeng/testing/test_data.h"
#include "deltaeng/transforms/x86/x86_branches.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Adjusted(const ReferenceMap& map, Bytes bytes) {
  AdjustX86References(map, 0, bytes.data(), bytes.size());
  return bytes;
}

// References placed in a file of zeros, and what the map makes of their
// operand. The code lies at 0x1000 in the file and at 0x401000 in memory;
// from 0x402000 on the program grew by 0x40, from 0x403000 on by 0x80.
TEST(X86References, AdjustsDistancesBetweenStretchesThatMovedApart) {
  constexpr uint32_t kBlock = kX86BlockSize;
  ReferenceMap map;
  map.wide = true;
  map.code = {{0x1000, 2 * kBlock, 0x401000}};
  map.stretches = {{0x401000, 0x1000, 0}, {0x402000, 0x1000, 0x40}, {0x403000, 0x100000, 0x80}};
  struct Case {
    const char* what;
    size_t at;  // of the first byte
    Bytes opcode;
    int32_t operand;
    int32_t expected;
  };
  // A reference whose operand ends at file offset n has its f at 0x400000 + n.
  const Case cases[] = {
      {"call from unmoved code into code moved by 0x40", 0x1100, {0xE8}, 0x1000, 0x1040},
      {"jump back from code moved by 0x40 to unmoved code", 0x2800, {0xE9}, -0x1000, -0x1040},
      {"conditional jump inside one stretch", 0x2100, {0x0F, 0x85}, 0x200, 0x200},
      {"load relative to the instruction pointer", 0x1200, {0x8B, 0x05}, 0x2000, 0x2080},
      {"target outside every stretch", 0x1300, {0xE8}, 0x200000, 0x200000},
      {"an opcode that is no reference", 0x1400, {0xE7}, 0x1000, 0x1000},
      {"ModRM byte that is not relative", 0x1500, {0x8B, 0x45}, 0x2000, 0x2000},
      {"crosses a block's end", 2 * kBlock - 3, {0xE8}, 0x1000, 0x1000},
      {"outside the code", 0x800, {0xE8}, 0x1000, 0x1000},
  };
  Bytes file(0x1000 + 2 * kBlock + 0x100, 0);
  for (const Case& c : cases) {
    std::copy(c.opcode.begin(), c.opcode.end(), file.begin() + c.at);
    StoreLe32(&file[c.at + c.opcode.size()], uint32_t(c.operand));
  }
  const Bytes adjusted = Adjusted(map, file);
  for (const Case& c : cases)
    EXPECT_EQ(int32_t(LoadLe32(&adjusted[c.at + c.opcode.size()])), c.expected) << c.what;

  map.wide = false;  // 32-bit code has no references relative to the instruction pointer
  EXPECT_EQ(int32_t(LoadLe32(&Adjusted(map, file)[0x1202])), 0x2000);
}

TEST(X86References, AdjustsBlockByBlockAsACachedReaderLoadsThem) {
  TestRandom random(3);
  Bytes file = RandomBytes(5 * kX86BlockSize + 77, 4);
  for (size_t at = 0; at + 5 <= file.size(); at += 7 + random.Below(40)) {
    file[at] = 0xE8;
    StoreLe32(&file[at + 1], uint32_t(int32_t(random.Below(0x40000)) - 0x20000));
  }
  ReferenceMap map;
  map.wide = true;
  map.code = {{100, uint32_t(3 * kX86BlockSize), 0x1000}, {uint32_t(4 * kX86BlockSize), 9000, 0x90000}};
  for (uint32_t a = 0; a < 0x100000; a += 0x4000) map.stretches.push_back({a, 0x3000, int32_t(a / 7)});
  const Bytes whole = Adjusted(map, file);
  EXPECT_NE(whole, file);
  MemoryReader plain(file);
  X86Filter filter([&map](uint64_t offset, uint8_t* bytes, size_t size) {
    AdjustX86References(map, offset, bytes, size);
  });
  CachedReader adjusted(plain, &filter, 2);
  EXPECT_TRUE(ReadInPieces(adjusted, 70001) == whole);
}

// The adjustment as FORMAT.md states it, one byte after the other.
Bytes AdjustedByTheFormat(const ReferenceMap& map, Bytes bytes) {
  const std::vector<uint8_t> relative = {0x03, 0x0B, 0x10, 0x11, 0x28, 0x29, 0x2B, 0x2E,
                                         0x2F, 0x38, 0x39, 0x3B, 0x54, 0x57, 0x58, 0x59,
                                         0x5C, 0x63, 0x6F, 0x7F, 0x80, 0x83, 0x85, 0x89,
                                         0x8B, 0x8D, 0xB6, 0xB7, 0xC6, 0xC7, 0xFF};
  auto moved_by = [&map](int64_t a, int64_t* d) {
    for (const MovedStretch& s : map.stretches)
      if (int64_t(s.address) <= a && a < int64_t(s.address) + s.size) {
        *d = s.delta;
        return true;
      }
    return false;
  };
  for (const AddressedCode& c : map.code) {
    const uint64_t range_end = uint64_t(c.offset) + c.size;
    for (uint64_t piece = c.offset; piece < range_end;) {
      const uint64_t end =
          std::min<uint64_t>(range_end, (piece / kX86BlockSize + 1) * kX86BlockSize);
      for (uint64_t p = piece; end - p >= 6;) {
        size_t operand = 0;
        if (bytes[p] == 0xE8 || bytes[p] == 0xE9) operand = 1;
        else if (bytes[p] == 0x0F && bytes[p + 1] >= 0x80 && bytes[p + 1] <= 0x8F) operand = 2;
        else if (map.wide && (bytes[p + 1] & 0xC7) == 0x05 &&
                 std::count(relative.begin(), relative.end(), bytes[p]) == 1)
          operand = 2;
        if (operand == 0) {
          ++p;
          continue;
        }
        const uint64_t n = p + operand + 4;
        if (n > end) break;
        const int32_t v = int32_t(LoadLe32(&bytes[p + operand]));
        const int64_t f = int64_t(c.address) + int64_t(n - c.offset);
        int64_t d1 = 0, d2 = 0;
        if (moved_by(f, &d1) && moved_by(f + v, &d2))
          StoreLe32(&bytes[p + operand], uint32_t(v + d2 - d1));
        p = n;
      }
      piece = end;
    }
  }
  return bytes;
}

// The adjustment skips bytes that start no reference many at a time; what
// it makes must be what the byte-by-byte rule makes, for both kinds of
// code, wherever references lie against the words it reads.
TEST(X86References, MakesWhatTheByteByByteRuleMakes) {
  const uint8_t starts[] = {0xE8, 0xE9, 0x0F, 0x8B, 0x8D, 0x63, 0x04};
  const uint8_t seconds[] = {0x05, 0x0D, 0x3D, 0x85, 0x8F, 0x45};
  for (int reference_in : {3, 40, 2000}) {
    TestRandom random(reference_in);
    Bytes file = RandomBytes(2 * kX86BlockSize + 333, 20 + reference_in);
    for (size_t at = 0; at + 1 < file.size(); ++at) {
      if (random.Below(reference_in) != 0) continue;
      file[at] = starts[random.Below(sizeof starts)];
      file[at + 1] = seconds[random.Below(sizeof seconds)];
    }
    ReferenceMap map;
    map.code = {{3, 11, 0x1000},
                {20, uint32_t(kX86BlockSize), 0x2000},
                {uint32_t(kX86BlockSize) + 100, uint32_t(kX86BlockSize), 0x400000}};
    for (uint32_t a = 0; a < 0x600000; a += 0x9000) map.stretches.push_back({a, 0x5000, int32_t(a / 3)});
    for (bool wide : {false, true}) {
      map.wide = wide;
      EXPECT_TRUE(Adjusted(map, file) == AdjustedByTheFormat(map, file))
          << reference_in << (wide ? " wide" : " narrow");
    }
  }
}

TEST(X86References, MapsRoundTripAndRefuseDamage) {
  ReferenceMap map;
  map.wide = true;
  map.code = {{0x400, 0x1000, 0x1000}, {0x2000, 0x10, 0x5000}};
  map.stretches = {{0x1000, 0x800, -4}, {0x1800, 0x10, 0x7FFFFFFF}};
  const std::string encoded = EncodeReferenceMap(map) + "method data";
  MemoryReader reader(encoded.data(), encoded.size());
  ReferenceMap read;
  uint64_t size = 0;
  ASSERT_TRUE(ReadReferenceMap(reader, 0x2010, &read, &size).ok());
  EXPECT_EQ(read.wide, true);
  EXPECT_EQ(read.code, map.code);
  EXPECT_EQ(read.stretches, map.stretches);
  EXPECT_EQ(size, encoded.size() - 11);
  for (size_t cut = 0; cut < size; ++cut) {
    MemoryReader truncated(encoded.data(), cut);
    EXPECT_EQ(ReadReferenceMap(truncated, 0x2010, &read, &size).fault, Fault::kDamaged) << cut;
  }

  auto with = [&](auto change) {
    ReferenceMap m = map;
    change(m);
    return EncodeReferenceMap(m);
  };
  std::string unknown_kind = EncodeReferenceMap(map);
  unknown_kind[0] = 2;
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"unknown kind", unknown_kind},
      {"code past the file's end", with([](ReferenceMap& m) { m.code[1].size = 0x11; })},
      {"code out of order", with([](ReferenceMap& m) { std::swap(m.code[0], m.code[1]); })},
      {"code overlapping", with([](ReferenceMap& m) { m.code[1].offset = 0x13FF; })},
      {"empty code", with([](ReferenceMap& m) { m.code[1].size = 0; })},
      {"code addresses past 4 GiB", with([](ReferenceMap& m) { m.code[0].address = 0xFFFFF800; })},
      {"too many code ranges", with([](ReferenceMap& m) {
         m.code.assign(kMaxCodeRanges + 1, AddressedCode{0, 1, 0});
       })},
      {"stretches out of order", with([](ReferenceMap& m) { std::swap(m.stretches[0], m.stretches[1]); })},
      {"stretches overlapping", with([](ReferenceMap& m) { m.stretches[1].address = 0x17FF; })},
      {"empty stretch", with([](ReferenceMap& m) { m.stretches[0].size = 0; })},
      {"stretch past 4 GiB", with([](ReferenceMap& m) { m.stretches[1] = {0xFFFFFFF0, 0x20, 0}; })},
      {"too many stretches", with([](ReferenceMap& m) {
         m.stretches.assign(kMaxMovedStretches + 1, MovedStretch{0, 1, 0});
       })},
  };
  for (const auto& c : damaged) {
    MemoryReader r(c.bytes.data(), c.bytes.size());
    const Status status = ReadReferenceMap(r, 0x2010, &read, &size);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.what;
    EXPECT_NE(status.message.find("damaged"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace deltaeng
