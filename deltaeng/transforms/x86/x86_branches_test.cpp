#include "deltaeng/transforms/x86/x86_branches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deltaeng/encode/executable_code.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

Bytes Transformed(const CodeRanges& code, Bytes bytes, BranchDirection direction) {
  TransformX86Branches(code, 0, bytes.data(), bytes.size(), direction);
  return bytes;
}

// Branches placed in a file of zeros, and what the transform makes of their
// operand.
TEST(X86Branches, TurnsWhatLiesWhollyInOneBlockAndOneCodeRange) {
  constexpr uint32_t kBlock = kX86BlockSize;
  const CodeRanges code = {{0x100, 0x1000}, {kBlock - 0x40, 0x80}, {2 * kBlock - 0x20, 0x40}};
  struct Case {
    const char* what;
    size_t at;        // of the opcode
    uint8_t opcode;
    uint32_t operand;
    uint32_t expected;
  };
  const Case cases[] = {
      {"call forward", 0x200, 0xE8, 0x10, 0x10 + 0x205},
      {"jump backward", 0x300, 0xE9, uint32_t(-0x250), 0xFFFFFFFF & uint32_t(0x305 - 0x250)},
      {"call before the file's start wraps modulo 2^25", 0x400, 0xE8, uint32_t(-0x1000),
       uint32_t(-0x1000 + 0x405)},
      {"far target (top byte 0x12) stays", 0x500, 0xE8, 0x12000000, 0x12000000},
      {"another opcode stays", 0x600, 0xE7, 0x10, 0x10},
      {"outside the code stays", 0x80, 0xE8, 0x10, 0x10},
      {"ends at the range's end", 0x1100 - 5, 0xE8, 0x10, 0x10 + 0x1100},
      {"crosses the range's end", 2 * kBlock + 0x20 - 4, 0xE8, 0x10, 0x10},
      {"ends at the block's end", kBlock - 5, 0xE8, 0x10, 0x10 + kBlock},
      {"crosses the block's end", 2 * kBlock - 3, 0xE8, 0x10, 0x10},
      {"in the next block, in the same range", kBlock + 1, 0xE9, 7, 7 + kBlock + 6},
  };
  Bytes file(2 * kBlock + 0x100, 0);
  for (const Case& c : cases) {
    file[c.at] = c.opcode;
    Put32(file, c.at + 1, c.operand);
  }
  const Bytes absolute = Transformed(code, file, BranchDirection::kToAbsolute);
  for (const Case& c : cases) {
    EXPECT_EQ(Get32(absolute, c.at + 1), c.expected) << c.what;
    EXPECT_EQ(absolute[c.at], c.opcode) << c.what;
  }
  EXPECT_EQ(Transformed(code, absolute, BranchDirection::kToRelative), file);
}

TEST(X86Branches, SkipsTheOperandOfATurnedBranch) {
  // A call whose operand holds E8 bytes, then a real call right after it.
  Bytes file = {0xE8, 0xE8, 0xE8, 0x00, 0x00, 0xE8, 0x01, 0x00, 0x00, 0x00, 0x90};
  const Bytes absolute = Transformed({{0, uint32_t(file.size())}}, file,
                                     BranchDirection::kToAbsolute);
  EXPECT_EQ(Get32(absolute, 1), 0xE8E8u + 5);
  EXPECT_EQ(Get32(absolute, 6), 1u + 10);
}

TEST(X86Branches, RoundTripsAnyBytesWithManyBranches) {
  // Bytes where opcodes and the top bytes 0x00 and 0xFF are frequent, so
  // that candidates overlap each other's operands in every way.
  TestRandom random(7);
  Bytes file = RandomBytes(3 * kX86BlockSize + 999, 8);
  const uint8_t common[] = {0xE8, 0xE9, 0x00, 0xFF};
  for (uint8_t& b : file)
    if (random.Below(2)) b = common[random.Below(4)];
  const CodeRanges code = {{17, uint32_t(kX86BlockSize)}, {uint32_t(kX86BlockSize + 100),
                                                            uint32_t(2 * kX86BlockSize)}};
  const Bytes absolute = Transformed(code, file, BranchDirection::kToAbsolute);
  EXPECT_NE(absolute, file);
  EXPECT_EQ(Transformed(code, absolute, BranchDirection::kToRelative), file);
}

// The transform as FORMAT.md states it, one byte after the other.
Bytes TransformedByTheFormat(const CodeRanges& code, Bytes bytes, BranchDirection direction) {
  for (const CodeRange& r : code) {
    for (uint64_t piece = r.offset; piece < uint64_t(r.offset) + r.size;) {
      const uint64_t end = std::min<uint64_t>(uint64_t(r.offset) + r.size,
                                              (piece / kX86BlockSize + 1) * kX86BlockSize);
      for (uint64_t p = piece; end - p >= 5;) {
        if (bytes[p] != 0xE8 && bytes[p] != 0xE9) {
          ++p;
          continue;
        }
        if (bytes[p + 4] == 0x00 || bytes[p + 4] == 0xFF) {
          const uint32_t v = Get32(bytes, p + 1);
          const uint32_t moved = direction == BranchDirection::kToAbsolute
                                     ? v + uint32_t(p + 5)
                                     : v - uint32_t(p + 5);
          Put32(bytes, p + 1, (moved & 0x1000000) ? (moved | 0xFE000000) : (moved & 0x1FFFFFF));
        }
        p += 5;
      }
      piece = end;
    }
  }
  return bytes;
}

// The transform skips bytes that start no branch many at a time; what it
// makes must be what the byte-by-byte rule makes, wherever branches lie
// against the words it reads, the ranges and the blocks.
TEST(X86Branches, MakesWhatTheByteByByteRuleMakes) {
  struct Case {
    const char* what;
    int branch_in;  // about one byte in this many is an opcode
  };
  const Case cases[] = {{"dense", 2}, {"like code", 60}, {"sparse", 3000}};
  for (const Case& c : cases) {
    TestRandom random(c.branch_in);
    Bytes file = RandomBytes(3 * kX86BlockSize + 77, 10 + c.branch_in);
    for (uint8_t& b : file) {
      if (b == 0xE8 || b == 0xE9) b = 0;
      if (random.Below(c.branch_in) == 0) b = uint8_t(0xE8 + random.Below(2));
      else if (random.Below(3) == 0) b = random.Below(2) ? 0x00 : 0xFF;
    }
    for (const CodeRanges& code :
         {CodeRanges{{0, uint32_t(file.size())}},
          CodeRanges{{1, 6}, {9, 13}, {23, uint32_t(kX86BlockSize) - 20},
                     {uint32_t(kX86BlockSize) + 3, uint32_t(kX86BlockSize) + 1000}}}) {
      for (BranchDirection direction : {BranchDirection::kToAbsolute, BranchDirection::kToRelative})
        EXPECT_TRUE(Transformed(code, file, direction) ==
                    TransformedByTheFormat(code, file, direction))
            << c.what;
    }
  }
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads |file| through a CachedReader with the filter, restores it through
// the writer in writes of odd sizes, and checks both ways.
void CheckStreams(const Bytes& file, const CodeRanges& code, const std::string& name) {
  const Bytes absolute = Transformed(code, file, BranchDirection::kToAbsolute);
  MemoryReader plain(file);
  X86Filter filter([&code](uint64_t offset, uint8_t* bytes, size_t size) {
    TransformX86Branches(code, offset, bytes, size, BranchDirection::kToAbsolute);
  });
  CachedReader filtered(plain, &filter, 2);
  EXPECT_TRUE(ReadInPieces(filtered, 70001) == absolute) << name;

  MemoryWriter out;
  X86RestoringWriter restoring(out, code, file.size());
  for (size_t at = 0; at < absolute.size(); at += 4099)
    ASSERT_TRUE(restoring.Write(absolute.data() + at, std::min<size_t>(4099, absolute.size() - at)));
  EXPECT_TRUE(out.bytes == file) << name;
  EXPECT_FALSE(restoring.Write("x", 1)) << name;
}

// Programs of this machine: ELF, and PE files of both widths that the
// Windows cross compilers ship.
TEST(X86Branches, RoundTripsRealProgramsBlockByBlock) {
  const char* const candidates[] = {
      "/usr/lib/x86_64-linux-gnu/libz.so.1",
      "/usr/lib/gcc/i686-w64-mingw32/12-posix/libssp-0.dll",
      "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libssp-0.dll",
  };
  int found = 0;
  for (const std::string path : candidates) {
    Bytes file = ReadFile(path);
    if (file.empty()) file = ReadFile("Z:" + path);  // under Wine
    if (file.empty()) continue;
    ++found;
    const CodeRanges code = FindX86Code(file.data(), file.size());
    ASSERT_FALSE(code.empty()) << path;
    EXPECT_FALSE(Transformed(code, file, BranchDirection::kToAbsolute) == file) << path;
    CheckStreams(file, code, path);
  }
  EXPECT_GE(found, 2) << "too few programs to try";
}

TEST(X86Branches, StreamsOfFilesEndingInsideAndAtABlockEnd) {
  for (size_t size : {size_t(0), size_t(3), kX86BlockSize, 4 * kX86BlockSize + 5}) {
    Bytes file(size, 0xE8);
    CheckStreams(file, size > 0 ? CodeRanges{{0, uint32_t(size)}} : CodeRanges{},
                 std::to_string(size));
  }
}

TEST(X86Branches, CodeRangesRoundTripAndRefuseDamage) {
  const CodeRanges old_code = {{0x400, 0x1000}, {0x2000, 0x10}}, new_code = {{0x400, 0x1200}};
  const std::string encoded = EncodeCodeRanges(old_code, new_code) + "method data";
  MemoryReader reader(encoded.data(), encoded.size());
  CodeRanges old_read, new_read;
  uint64_t size = 0;
  ASSERT_TRUE(ReadCodeRanges(reader, 0x2010, 0x1600, &old_read, &new_read, &size).ok());
  EXPECT_EQ(old_read, old_code);
  EXPECT_EQ(new_read, new_code);
  EXPECT_EQ(size, encoded.size() - 11);

  for (size_t cut = 0; cut < size; ++cut) {
    MemoryReader truncated(encoded.data(), cut);
    EXPECT_EQ(ReadCodeRanges(truncated, 0x2010, 0x1600, &old_read, &new_read, &size).fault,
              Fault::kDamaged) << cut;
  }
  struct Case { const char* what; CodeRanges old_code; uint64_t old_size; };
  const Case damaged[] = {
      {"past the end", {{0x400, 0x1000}}, 0x13FF},
      {"empty", {{0x400, 0}}, 0x2000},
      {"out of order", {{0x800, 0x10}, {0x400, 0x10}}, 0x2000},
      {"overlapping", {{0x400, 0x10}, {0x40F, 0x10}}, 0x2000},
      {"offset past 4 GiB by its size", {{0xFFFFFFF0, 0x20}}, 0xFFFFFFFF},
      {"too many", CodeRanges(kMaxCodeRanges + 1, CodeRange{0, 1}), 0x2000},
  };
  for (const Case& c : damaged) {
    const std::string bytes = EncodeCodeRanges(c.old_code, {});
    MemoryReader r(bytes.data(), bytes.size());
    const Status status = ReadCodeRanges(r, c.old_size, 0, &old_read, &new_read, &size);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.what;
    EXPECT_NE(status.message.find("damaged"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace deltaeng
