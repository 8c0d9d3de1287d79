// Seeded test content for the delta tests and benchmarks: the same seed
// gives the same bytes on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {

class TestRandom {
 public:
  explicit TestRandom(uint64_t seed) : state_(seed * 2 + 1) {}
  uint64_t Next();
  // A number in [0, limit).
  uint64_t Below(uint64_t limit) { return Next() % limit; }

 private:
  uint64_t state_;
};

std::vector<uint8_t> RandomBytes(size_t size, uint64_t seed);

// |old| with scattered edits touching about |fraction| of its bytes: runs of
// 1 to 64 bytes changed, inserted or removed.
std::vector<uint8_t> Edited(const std::vector<uint8_t>& old, double fraction,
                            uint64_t seed);

// Code-like content: short runs of instructions drawn from a few, each
// followed by a call whose 4-byte little-endian target points into the
// file. Shifting the code by |shift| changes every target by as much, as
// a linker does to moved code.
std::vector<uint8_t> CodeLike(size_t size, uint32_t shift, uint64_t seed);

// Code of |functions| functions of random bytes, each calling some of the
// first ones with near calls (E8), and with |local| also some of the ones
// just before it; |inserted| bytes go in after the first half, so that
// every later call to a function before the insertion changes its
// distance, as in a program rebuilt after a change.
std::vector<uint8_t> X86Code(size_t functions, size_t inserted, uint64_t seed,
                             bool local = false);

// All of |source|, read in pieces of |piece| bytes one after the other.
std::vector<uint8_t> ReadInPieces(Reader& source, size_t piece);

// A PE file for |machine| (0x14C i386, 0x8664 x86-64) with two sections:
// |code| at 0x400 (loaded at 0x1000), then 0x200 bytes of data (loaded on
// the next 4 KiB boundary).
std::vector<uint8_t> PeProgram(uint16_t machine, const std::vector<uint8_t>& code);

// An ELF file of 32 or 64 (|wide|) bits for |machine| (3 i386, 62
// x86-64) with three sections: |code| at 0x200 (executed), 0x100 bytes of
// data, and an executed section without bytes; the section table last.
// Each section is loaded at 0x8048000 plus its offset.
std::vector<uint8_t> ElfProgram(bool wide, uint16_t machine, const std::vector<uint8_t>& code);

}  // namespace deltaeng

#include <string>

#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// A whole patch file: |table| with each entry's data offset and size set
// to where |data|[i] lands (entries without data get none).
std::vector<uint8_t> AssemblePatch(PatchTable table,
                                   const std::vector<std::vector<uint8_t>>& data,
                                   uint16_t version = kPatchVersion);

}  // namespace deltaeng
