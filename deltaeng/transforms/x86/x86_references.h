// The x86 reference map transform of executables (FORMAT.md, "The x86
// reference map"). Where code moved between two versions of a program, the
// old program's near calls, jumps and, in 64-bit code, references relative
// to the instruction pointer still hold their old distances; the builder
// finds how each stretch of the program moved, and the transform rewrites
// each such distance in the old file to what it becomes when the code and
// its target move that way. Only the old file is changed: the delta then
// turns the adjusted old file into the new one, which needs no undoing.
//
// As with the branch transform, each 64 KiB block of a code range is
// scanned on its own, so that the old file can be adjusted block by block
// as a delta reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deltaeng/bytes/block_cache.h"
#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"

namespace deltaeng {

// At most this many moved stretches per map.
constexpr size_t kMaxMovedStretches = 65536;

// Code of the old file: bytes [offset, offset + size), whose first byte
// lies at |address| when the program is loaded.
struct AddressedCode {
  uint32_t offset = 0, size = 0, address = 0;
  bool operator==(const AddressedCode& o) const {
    return offset == o.offset && size == o.size && address == o.address;
  }
};

// Addresses [address, address + size) of the old program lie |delta|
// further on in the new one.
struct MovedStretch {
  uint32_t address = 0, size = 0;
  int32_t delta = 0;
  bool operator==(const MovedStretch& o) const {
    return address == o.address && size == o.size && delta == o.delta;
  }
};

struct ReferenceMap {
  bool wide = false;  // 64-bit code: references relative to the instruction pointer too
  std::vector<AddressedCode> code;     // increasing, not overlapping
  std::vector<MovedStretch> stretches;  // increasing, not overlapping
};

// Adjusts the bytes of the old file from |offset| on, |size| of them, at
// |bytes|. |offset| is a multiple of kX86BlockSize, and |size| a multiple
// of it unless the bytes reach the end of the file.
void AdjustX86References(const ReferenceMap& map, uint64_t offset, uint8_t* bytes,
                         size_t size);

// The map, as it starts the data of an entry.
std::string EncodeReferenceMap(const ReferenceMap& map);

// Reads what EncodeReferenceMap wrote from the start of |data|, checking
// the code against the old file's size; sets *size to the bytes it takes.
Status ReadReferenceMap(Reader& data, uint64_t old_size, ReferenceMap* map, uint64_t* size);

}  // namespace deltaeng
