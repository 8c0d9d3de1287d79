#include "deltaeng/encode/executable_code.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

Bytes Pe(uint16_t machine) { return PeProgram(machine, Bytes(0x600, 0)); }
Bytes Elf(bool wide, uint16_t machine) { return ElfProgram(wide, machine, Bytes(0x300, 0)); }

TEST(ExecutableCode, FindsTheCodeOfX86ProgramsOnly) {
  struct Case {
    const char* what;
    Bytes file;
    CodeRanges expected;
  };
  Bytes pe_cut = Pe(0x14C);
  pe_cut.resize(0x80 + 24 + 0xE0 + 60);  // inside the second section's entry
  Bytes pe_short_code = Pe(0x8664);
  pe_short_code.resize(0x500);  // the code section runs past the end
  Bytes pe_far_header = Pe(0x14C);
  Put32(pe_far_header, 0x3C, 0xFFFFFFF0);
  Bytes elf_cut = Elf(true, 62);
  elf_cut.resize(elf_cut.size() - 8);
  Bytes elf_big_endian = Elf(true, 62);
  elf_big_endian[5] = 2;
  const Case cases[] = {
      {"PE, i386", Pe(0x14C), {{0x400, 0x600}}},
      {"PE, x86-64", Pe(0x8664), {{0x400, 0x600}}},
      {"PE, ARM64", Pe(0xAA64), {}},
      {"PE, section table cut off", pe_cut, {}},
      {"PE, code cut at the file's end", pe_short_code, {{0x400, 0x100}}},
      {"PE, header offset past the end", pe_far_header, {}},
      {"ELF, i386", Elf(false, 3), {{0x200, 0x300}}},
      {"ELF, x86-64", Elf(true, 62), {{0x200, 0x300}}},
      {"ELF, 64 bits for i386", Elf(true, 3), {}},
      {"ELF, ARM", Elf(false, 40), {}},
      {"ELF, big-endian", elf_big_endian, {}},
      {"ELF, cut inside its sections", elf_cut, {}},
      {"not a program", RandomBytes(5000, 3), {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindX86Code(c.file.data(), c.file.size()), c.expected) << c.what;
}

TEST(ExecutableCode, JoinsCodeSectionsThatTouchOrOverlap) {
  const size_t second = 0x80 + 24 + 0xE0 + 40;
  for (const auto& [offset, expected] : {std::make_pair(0xA00u, CodeRange{0x400, 0x800}),
                                         std::make_pair(0x900u, CodeRange{0x400, 0x700})}) {
    Bytes f = Pe(0x14C);
    Put32(f, second + 20, offset);
    Put32(f, second + 36, 0x60000020);
    EXPECT_EQ(FindX86Code(f.data(), f.size()), CodeRanges{expected}) << offset;
  }
}

}  // namespace
}  // namespace deltaeng
