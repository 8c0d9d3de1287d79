#include "deltaeng/encode/x86_delta.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "deltaeng/decode/entry_data.h"
#include "deltaeng/encode/executable_code.h"
#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/testing/test_data.h"
#include "deltaeng/transforms/x86/x86_branches.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

struct Program {
  const char* what;
  Bytes old_file, new_file;
};

// The four kinds of x86 program, each rebuilt with 37 bytes inserted in
// the middle of its code.
std::vector<Program> Programs() {
  const Bytes before = X86Code(300, 0, 1), after = X86Code(300, 37, 1);
  return {{"PE, i386", PeProgram(0x14C, before), PeProgram(0x14C, after)},
          {"PE, x86-64", PeProgram(0x8664, before), PeProgram(0x8664, after)},
          {"ELF, i386", ElfProgram(false, 3, before), ElfProgram(false, 3, after)},
          {"ELF, x86-64", ElfProgram(true, 62, before), ElfProgram(true, 62, after)}};
}

// The transformed compact delta of |p|, with the code ranges that the
// headers show.
Bytes Encode(const Program& p) {
  Bytes data;
  EXPECT_TRUE(EncodeX86Compact(p.old_file.data(), p.old_file.size(),
                               FindX86Code(p.old_file.data(), p.old_file.size()),
                               p.new_file.data(), p.new_file.size(),
                               FindX86Code(p.new_file.data(), p.new_file.size()), &data));
  return data;
}

Status Apply(Method method, const Bytes& data, const Bytes& old_file, uint64_t new_size,
             Bytes* out, Transform transform = Transform::kX86Branches) {
  PatchEntry entry;
  entry.method = method;
  entry.transform = transform;
  entry.new_size = new_size;
  MemoryReader data_reader(data), old_reader(old_file);
  MemoryWriter writer;
  const Status status = DecodeEntryData(entry, data_reader, old_reader, writer);
  *out = std::move(writer.bytes);
  return status;
}

TEST(X86Delta, RebuildsEachKindOfProgramAndBeatsTheUntransformedDelta) {
  for (const Program& p : Programs()) {
    const Bytes transformed = Encode(p);
    Bytes plain, out;
    ASSERT_TRUE(EncodeCompact(p.old_file.data(), p.old_file.size(), p.new_file.data(),
                              p.new_file.size(), &plain));
    EXPECT_LT(transformed.size() * 2, plain.size()) << p.what;
    const Status status = Apply(Method::kCompact, transformed, p.old_file, p.new_file.size(), &out);
    ASSERT_TRUE(status.ok()) << p.what << ": " << status.message;
    EXPECT_TRUE(out == p.new_file) << p.what;
  }
}

TEST(X86Delta, RebuildsEachKindOfProgramFromItsOldFileAdjustedByTheMap) {
  for (const Program& p : Programs()) {
    Bytes plain, mapped, out;
    const CompactStreams streams = MatchCompact(p.old_file.data(), p.old_file.size(),
                                                p.new_file.data(), p.new_file.size());
    ASSERT_TRUE(PackCompact(streams, &plain));
    ReferenceMap map;
    ASSERT_TRUE(PlanReferenceMap(p.old_file.data(), p.old_file.size(), p.new_file.data(),
                                 p.new_file.size(), streams, &map)) << p.what;
    // The calls after the insertion moved away from their targets before it.
    ASSERT_GE(map.stretches.size(), 2u) << p.what;
    ASSERT_TRUE(EncodeX86Mapped(p.old_file.data(), p.old_file.size(), map, p.new_file.data(),
                                p.new_file.size(), &mapped));
    EXPECT_LT(mapped.size() * 6, plain.size() * 5) << p.what;
    const Status status = Apply(Method::kCompact, mapped, p.old_file, p.new_file.size(), &out,
                                Transform::kX86References);
    ASSERT_TRUE(status.ok()) << p.what << ": " << status.message;
    EXPECT_TRUE(out == p.new_file) << p.what;

    Bytes damaged = mapped;
    damaged[0] = 7;  // no such kind of code
    EXPECT_EQ(Apply(Method::kCompact, damaged, p.old_file, p.new_file.size(), &out,
                    Transform::kX86References).fault, Fault::kDamaged) << p.what;
    EXPECT_TRUE(out.empty()) << p.what;
  }
}

TEST(X86Delta, NoMapForFilesThatAreNotX86ProgramsOfOneWidth) {
  const Bytes code = X86Code(50, 0, 2), other = RandomBytes(5000, 2);
  const Bytes narrow = PeProgram(0x14C, code), wide = PeProgram(0x8664, code);
  const Bytes arm = PeProgram(0xAA64, code);
  for (const auto& [what, a, b] : {std::make_tuple("not a program", &other, &narrow),
                                   std::make_tuple("to something else", &narrow, &other),
                                   std::make_tuple("another processor", &arm, &arm),
                                   std::make_tuple("32 to 64 bits", &narrow, &wide)}) {
    ReferenceMap map;
    EXPECT_FALSE(PlanReferenceMap(a->data(), a->size(), b->data(), b->size(),
                                  MatchCompact(a->data(), a->size(), b->data(), b->size()),
                                  &map))
        << what;
  }
}

// A VCDIFF delta between the transformed files, after the code ranges.
TEST(X86Delta, AppliesUnderAVcdiffDeltaToo) {
  const Program p = Programs()[1];
  const CodeRanges old_code = FindX86Code(p.old_file.data(), p.old_file.size());
  const CodeRanges new_code = FindX86Code(p.new_file.data(), p.new_file.size());
  Bytes before = p.old_file, after = p.new_file;
  TransformX86Branches(old_code, 0, before.data(), before.size(), BranchDirection::kToAbsolute);
  TransformX86Branches(new_code, 0, after.data(), after.size(), BranchDirection::kToAbsolute);
  const std::string head = EncodeCodeRanges(old_code, new_code);
  MemoryWriter data;
  data.bytes.assign(head.begin(), head.end());
  ASSERT_TRUE(EncodeVcdiff(before.data(), before.size(), after.data(), after.size(), data));
  Bytes out;
  const Status status = Apply(Method::kPlain, data.bytes, p.old_file, p.new_file.size(), &out);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(out == p.new_file);
}

TEST(X86Delta, DamageIsReportedBeforeAnyWrite) {
  const Program p = Programs()[2];
  const Bytes data = Encode(p);
  const CodeRanges old_code = FindX86Code(p.old_file.data(), p.old_file.size());
  const CodeRanges new_code = FindX86Code(p.new_file.data(), p.new_file.size());
  const uint32_t old_size = uint32_t(p.old_file.size());
  const Bytes delta(data.begin() + 24, data.end());  // after one range each
  auto with_old_ranges = [&](const CodeRanges& ranges) {
    const std::string head = EncodeCodeRanges(ranges, new_code);
    Bytes d(head.begin(), head.end());
    d.insert(d.end(), delta.begin(), delta.end());
    return d;
  };
  Bytes too_many_count = data;
  too_many_count[3] = 0x80;  // 2^31 ranges
  const struct {
    const char* what;
    Bytes data;
    uint64_t new_size;
  } cases[] = {
      {"cut in the ranges", Bytes(data.begin(), data.begin() + 14), p.new_file.size()},
      {"cut in the delta", Bytes(data.begin(), data.end() - 3), p.new_file.size()},
      {"a new file too short for its ranges", data, 0x250},
      {"out of order", with_old_ranges({{0x300, 0x10}, {0x200, 0x10}}), p.new_file.size()},
      {"overlapping", with_old_ranges({{0x200, 0x20}, {0x210, 0x20}}), p.new_file.size()},
      {"empty", with_old_ranges({{0x200, 0}}), p.new_file.size()},
      {"beyond the file", with_old_ranges({{0x200, old_size - 0x1FF}}), p.new_file.size()},
      {"count too big", with_old_ranges(CodeRanges(kMaxCodeRanges + 1, old_code[0])),
       p.new_file.size()},
      {"count of 2^31", too_many_count, p.new_file.size()},
  };
  for (const auto& c : cases) {
    Bytes out;
    const Status status = Apply(Method::kCompact, c.data, p.old_file, c.new_size, &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.what;
    EXPECT_NE(status.message.find("damaged"), std::string::npos) << c.what;
    if (std::string(c.what) != "cut in the delta") {
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
  Bytes out;
  ASSERT_TRUE(Apply(Method::kCompact, with_old_ranges(old_code), p.old_file, p.new_file.size(),
                    &out).ok());
  EXPECT_TRUE(out == p.new_file);
}

}  // namespace
}  // namespace deltaeng
