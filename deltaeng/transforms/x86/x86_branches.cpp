#include "deltaeng/transforms/x86/x86_branches.h"

#include <algorithm>

#include "deltaeng/transforms/x86/opcode_scan.h"

namespace deltaeng {
namespace {

static_assert(CachedReader::kBlockSize % kX86BlockSize == 0,
              "a cached block holds whole blocks of the transform");

// |v| modulo 2^25, as a 32-bit value whose top 8 bits are all equal.
uint32_t Wrap25(uint32_t v) {
  v &= 0x1FFFFFF;
  return (v & 0x1000000) ? v | 0xFE000000 : v;
}

// Scans [begin, end) of the file, held at |bytes| from |base| on. An
// opcode takes its four operand bytes along whether it is turned or not,
// so that no later branch changes a byte that an earlier decision read:
// the inverse then sees the same opcodes and top bytes and decides alike.
void Scan(uint64_t base, uint8_t* bytes, uint64_t begin, uint64_t end,
          BranchDirection direction) {
  uint8_t* const piece = bytes + (begin - base);
  const size_t size = static_cast<size_t>(end - begin);
  for (size_t at = 0; size - at >= 5;) {
    at = NextMarked(piece, at, size, 8,
                    [](const uint8_t* p) { return CallOrJumpBytes(LoadWord(p)); });
    if (size - at < 5) break;
    uint8_t* p = piece + at;
    if (p[0] != 0xE8 && p[0] != 0xE9) {
      ++at;
      continue;
    }
    if (p[4] == 0x00 || p[4] == 0xFF) {
      const uint32_t next = static_cast<uint32_t>(begin + at + 5);
      const uint32_t v = LoadLe32(p + 1);
      StoreLe32(p + 1, Wrap25(direction == BranchDirection::kToAbsolute ? v + next : v - next));
    }
    at += 5;
  }
}

void PutRanges(std::string& out, const CodeRanges& code) {
  PutLe32(out, static_cast<uint32_t>(code.size()));
  for (const CodeRange& r : code) {
    PutLe32(out, r.offset);
    PutLe32(out, r.size);
  }
}

class RangeReader {
 public:
  explicit RangeReader(Reader& data) : fields_(data) {}
  uint64_t position() const { return fields_.position(); }

  Status Ranges(uint64_t file_size, const char* which, CodeRanges* out) {
    uint32_t count = 0;
    if (!fields_.Next(&count)) return CutOff();
    if (count > kMaxCodeRanges)
      return Status::Damaged("the patch file is damaged: " + std::string(which) +
                             " file has too many code ranges");
    out->clear();
    uint64_t end_of_last = 0;
    for (uint32_t i = 0; i < count; ++i) {
      CodeRange r;
      if (!fields_.Next(&r.offset) || !fields_.Next(&r.size)) return CutOff();
      if (r.size == 0 || r.offset < end_of_last || !RangeWithin(r.offset, r.size, file_size))
        return Status::Damaged("the patch file is damaged: a code range of " +
                               std::string(which) +
                               " file is empty, out of order or past its end");
      end_of_last = uint64_t(r.offset) + r.size;
      out->push_back(r);
    }
    return Status::Ok();
  }

 private:
  static Status CutOff() {
    return Status::Damaged("the patch file is damaged: the code ranges of a delta are cut off");
  }

  FieldReader fields_;
};

}  // namespace

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
  StoreLittleEndian(p, v, 4);
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

bool FieldReader::Next(uint32_t* v) {
  uint8_t b[4];
  if (!data_.ReadAt(position_, b, 4)) return false;
  position_ += 4;
  *v = LoadLe32(b);
  return true;
}

void TransformX86Branches(const CodeRanges& code, uint64_t offset, uint8_t* bytes,
                          size_t size, BranchDirection direction) {
  for (const CodeRange& r : code)
    ForEachX86Piece(r.offset, r.size, offset, size, [&](uint64_t begin, uint64_t end) {
      Scan(offset, bytes, begin, end, direction);
    });
}

std::string EncodeCodeRanges(const CodeRanges& old_code, const CodeRanges& new_code) {
  std::string out;
  PutRanges(out, old_code);
  PutRanges(out, new_code);
  return out;
}

Status ReadCodeRanges(Reader& data, uint64_t old_size, uint64_t new_size,
                      CodeRanges* old_code, CodeRanges* new_code, uint64_t* size) {
  RangeReader reader(data);
  Status status = reader.Ranges(old_size, "the old", old_code);
  if (status.ok()) status = reader.Ranges(new_size, "the new", new_code);
  *size = reader.position();
  return status;
}

X86RestoringWriter::X86RestoringWriter(Writer& out, CodeRanges code, uint64_t size)
    : out_(out), code_(std::move(code)), size_(size) {
  block_.reserve(kX86BlockSize);
}

bool X86RestoringWriter::Write(const void* data, size_t size) {
  if (size > size_ - received_) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const size_t n = std::min(size, kX86BlockSize - block_.size());
    block_.insert(block_.end(), p, p + n);
    p += n;
    size -= n;
    received_ += n;
    if (block_.size() == kX86BlockSize || received_ == size_) {
      TransformX86Branches(code_, received_ - block_.size(), block_.data(), block_.size(),
                           BranchDirection::kToRelative);
      if (!out_.Write(block_.data(), block_.size())) return false;
      block_.clear();
    }
  }
  return true;
}

}  // namespace deltaeng
