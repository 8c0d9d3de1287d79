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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "deltaeng/bytes/block_cache.h"
#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"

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

// What the x86 transforms share: little-endian fields, and the pieces that
// a scan covers, each inside one block and one range of code.
uint32_t LoadLe32(const uint8_t* p);
void StoreLe32(uint8_t* p, uint32_t v);
void PutLe32(std::string& out, uint32_t v);

// Reads 4-byte fields one after the other from the start of |data|.
class FieldReader {
 public:
  explicit FieldReader(Reader& data) : data_(data) {}
  bool Next(uint32_t* v);
  uint64_t position() const { return position_; }

 private:
  Reader& data_;
  uint64_t position_ = 0;
};

// Calls |scan|(begin, end) for each piece of the file where a block of
// kX86BlockSize bytes, the range [range_offset, range_offset + range_size)
// and the bytes [offset, offset + size) meet, in order.
template <typename Scan>
void ForEachX86Piece(uint64_t range_offset, uint64_t range_size, uint64_t offset, size_t size,
                     Scan scan) {
  const uint64_t end = std::min<uint64_t>(range_offset + range_size, offset + size);
  for (uint64_t at = std::max<uint64_t>(range_offset, offset); at < end;) {
    const uint64_t stop = std::min<uint64_t>((at / kX86BlockSize + 1) * kX86BlockSize, end);
    scan(at, stop);
    at = stop;
  }
}

// Shows an old file changed by an x86 transform, each block as a
// CachedReader loads it: |change| gets the block's offset, bytes and size.
class X86Filter : public BlockFilter {
 public:
  using Change = std::function<void(uint64_t offset, uint8_t* bytes, size_t size)>;
  explicit X86Filter(Change change) : change_(std::move(change)) {}
  void Filter(uint64_t offset, uint8_t* bytes, size_t size) const override {
    change_(offset, bytes, size);
  }

 private:
  Change change_;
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
