// The x86 branch transform of executables. In the code of an x86 program
// (32 or 64 bits), a near call (E8) or jump (E9) holds the distance to its
// target, which changes wherever code moves; the transform turns it into
// the target's place in the file, which stays the same wherever only the
// caller moved, so that code shifted by an insertion matches again. It is
// undone after applying. FORMAT.md ("The x86 branch transform") defines
// it byte for byte; in short:
//
// - only the code ranges of the file are scanned, each 64 KiB block of the
//   file on its own: a branch whose five bytes do not all lie inside one
//   block and one code range stays as it is. So any block of an old file
//   can be transformed by itself when a delta reads it, and a new file can
//   be restored block by block as it is written;
// - only displacements whose top byte is 0x00 or 0xFF (targets within
//   16 MiB) are turned, modulo 2^25, into values of the same kind; the
//   transform is so a one-to-one map that its inverse undoes exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deltaeng/block_cache.h"
#include "deltaeng/byte_io.h"
#include "deltaeng/status.h"

namespace deltaeng {

constexpr size_t kX86BlockSize = 64 * 1024;
// At most this many code ranges per file.
constexpr size_t kMaxCodeRanges = 256;

// Bytes [offset, offset + size) of a file, holding x86 code.
struct CodeRange {
  uint32_t offset = 0;
  uint32_t size = 0;
  bool operator==(const CodeRange& o) const { return offset == o.offset && size == o.size; }
};
using CodeRanges = std::vector<CodeRange>;

enum class BranchDirection { kToAbsolute, kToRelative };

// Transforms, or restores, the bytes of a file whose code ranges are
// |code|: |size| bytes from |offset| on, at |bytes|. |offset| is a
// multiple of kX86BlockSize, and |size| a multiple of it unless the bytes
// reach the end of the file.
void TransformX86Branches(const CodeRanges& code, uint64_t offset, uint8_t* bytes,
                          size_t size, BranchDirection direction);

// The transform's parameters, at the start of an entry's data: the code
// ranges of the old file and of the new one.
std::string EncodeCodeRanges(const CodeRanges& old_code, const CodeRanges& new_code);

// Reads what EncodeCodeRanges wrote from the start of |data|, checking the
// ranges against the files' sizes; sets *size to the bytes it takes.
Status ReadCodeRanges(Reader& data, uint64_t old_size, uint64_t new_size,
                      CodeRanges* old_code, CodeRanges* new_code, uint64_t* size);

// Shows an old file transformed, each block as a CachedReader loads it.
class X86BranchFilter : public BlockFilter {
 public:
  explicit X86BranchFilter(CodeRanges code) : code_(std::move(code)) {}
  void Filter(uint64_t offset, uint8_t* bytes, size_t size) const override;

 private:
  CodeRanges code_;
};

// Restores a transformed new file of |size| bytes block by block as it is
// written, and passes it on to |out|. Holds one block; a write past |size|
// fails.
class X86RestoringWriter : public Writer {
 public:
  X86RestoringWriter(Writer& out, CodeRanges code, uint64_t size);
  bool Write(const void* data, size_t size) override;

 private:
  Writer& out_;
  CodeRanges code_;
  uint64_t size_;
  uint64_t received_ = 0;
  std::vector<uint8_t> block_;
};

}  // namespace deltaeng
