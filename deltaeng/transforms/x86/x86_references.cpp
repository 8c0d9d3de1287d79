#include "deltaeng/transforms/x86/x86_references.h"

#include <algorithm>

#include "deltaeng/transforms/x86/opcode_scan.h"
#include "deltaeng/transforms/x86/x86_branches.h"

namespace deltaeng {
namespace {

static_assert(CachedReader::kBlockSize % kX86BlockSize == 0,
              "a cached block holds whole blocks of the transform");

// Opcodes whose ModRM byte may follow with mod 00 and r/m 101: in 64-bit
// code, a 32-bit displacement from the end of the instruction.
struct OpcodeSet {
  bool has[256];
};
constexpr OpcodeSet RelativeModRmOpcodes() {
  OpcodeSet set{};
  for (uint8_t opcode : {0x03, 0x0B, 0x10, 0x11, 0x28, 0x29, 0x2B, 0x2E, 0x2F, 0x38, 0x39,
                         0x3B, 0x54, 0x57, 0x58, 0x59, 0x5C, 0x63, 0x6F, 0x7F, 0x80, 0x83,
                         0x85, 0x89, 0x8B, 0x8D, 0xB6, 0xB7, 0xC6, 0xC7, 0xFF})
    set.has[opcode] = true;
  return set;
}
constexpr OpcodeSet kRelativeModRm = RelativeModRmOpcodes();

// Where the 4-byte operand of a reference starting at |p| lies, counted
// from |p|; 0 when |p| starts none.
size_t OperandAt(const uint8_t* p, bool wide) {
  if (p[0] == 0xE8 || p[0] == 0xE9) return 1;
  if (p[0] == 0x0F && (p[1] & 0xF0) == 0x80) return 2;
  if (wide && (p[1] & 0xC7) == 0x05 && kRelativeModRm.has[p[0]]) return 2;
  return 0;
}

// The bytes of the word at |p| where a reference may start: a call or a
// jump, a conditional jump (0x0F, 0x80 to 0x8F), or in 64-bit code a byte
// followed by a ModRM byte of mod 00 and r/m 101. Reads the byte after
// the word too.
uint64_t MayStartReference(const uint8_t* p, bool wide) {
  const uint64_t word = LoadWord(p), next = LoadWord(p + 1);
  uint64_t marks = CallOrJumpBytes(word) |
                   (BytesEqual(word, 0x0F) & BytesEqual(next & (kEachByte * 0xF0), 0x80));
  if (wide) marks |= BytesEqual(next & (kEachByte * 0xC7), 0x05);
  return marks;
}

// How far addresses move, by the stretch that holds them. The addresses
// that a scan asks for the places of its references come in increasing
// order, so the stretch found last is tried first.
class Moves {
 public:
  explicit Moves(const std::vector<MovedStretch>& stretches) : stretches_(stretches) {}

  bool Of(int64_t address, int64_t* delta) {
    if (!Holds(last_, address)) {
      auto after = std::upper_bound(
          stretches_.begin(), stretches_.end(), address,
          [](int64_t a, const MovedStretch& s) { return a < int64_t(s.address); });
      if (after == stretches_.begin()) return false;
      last_ = static_cast<size_t>(after - stretches_.begin()) - 1;
      if (!Holds(last_, address)) return false;
    }
    *delta = stretches_[last_].delta;
    return true;
  }

 private:
  bool Holds(size_t i, int64_t address) const {
    return i < stretches_.size() && address >= int64_t(stretches_[i].address) &&
           address < int64_t(stretches_[i].address) + stretches_[i].size;
  }

  const std::vector<MovedStretch>& stretches_;
  size_t last_ = 0;
};

// Scans [begin, end) of the old file, held at |bytes| from |base| on, in
// the code |c|.
void Scan(const ReferenceMap& map, const AddressedCode& c, uint64_t base, uint8_t* bytes,
          uint64_t begin, uint64_t end) {
  uint8_t* const piece = bytes + (begin - base);
  const size_t size = static_cast<size_t>(end - begin);
  const bool wide = map.wide;
  Moves from_moves(map.stretches), to_moves(map.stretches);
  for (size_t at = 0; size - at >= 6;) {
    at = NextMarked(piece, at, size, 9,
                    [wide](const uint8_t* p) { return MayStartReference(p, wide); });
    if (size - at < 6) break;
    uint8_t* p = piece + at;
    const size_t operand = OperandAt(p, wide);
    if (operand == 0) {
      ++at;
      continue;
    }
    const size_t next = at + operand + 4;
    if (next > size) break;
    const int32_t distance = static_cast<int32_t>(LoadLe32(p + operand));
    const int64_t from = int64_t(c.address) + int64_t(begin + next - c.offset);
    int64_t from_moved = 0, to_moved = 0;
    if (from_moves.Of(from, &from_moved) && to_moves.Of(from + distance, &to_moved))
      StoreLe32(p + operand, static_cast<uint32_t>(distance + to_moved - from_moved));
    at = next;
  }
}

Status Damaged(const std::string& what) {
  return Status::Damaged("the patch file is damaged: the reference map of a delta " + what);
}

}  // namespace

void AdjustX86References(const ReferenceMap& map, uint64_t offset, uint8_t* bytes,
                         size_t size) {
  for (const AddressedCode& c : map.code)
    ForEachX86Piece(c.offset, c.size, offset, size, [&](uint64_t begin, uint64_t end) {
      Scan(map, c, offset, bytes, begin, end);
    });
}

std::string EncodeReferenceMap(const ReferenceMap& map) {
  std::string out(1, char(map.wide ? 1 : 0));
  PutLe32(out, static_cast<uint32_t>(map.code.size()));
  for (const AddressedCode& c : map.code) {
    PutLe32(out, c.offset);
    PutLe32(out, c.size);
    PutLe32(out, c.address);
  }
  PutLe32(out, static_cast<uint32_t>(map.stretches.size()));
  for (const MovedStretch& s : map.stretches) {
    PutLe32(out, s.address);
    PutLe32(out, s.size);
    PutLe32(out, static_cast<uint32_t>(s.delta));
  }
  return out;
}

Status ReadReferenceMap(Reader& data, uint64_t old_size, ReferenceMap* map, uint64_t* size) {
  uint8_t wide = 0;
  if (!data.ReadAt(0, &wide, 1)) return Damaged("is cut off");
  if (wide > 1) return Damaged("has an unknown kind of code");
  map->wide = wide == 1;
  SliceReader rest(data, 1, data.Size() - 1);
  FieldReader fields(rest);
  uint32_t count = 0;
  if (!fields.Next(&count)) return Damaged("is cut off");
  if (count > kMaxCodeRanges) return Damaged("has too many code ranges");
  map->code.assign(count, {});
  uint64_t end_of_last = 0;
  for (AddressedCode& c : map->code) {
    if (!fields.Next(&c.offset) || !fields.Next(&c.size) || !fields.Next(&c.address))
      return Damaged("is cut off");
    if (c.size == 0 || c.offset < end_of_last || !RangeWithin(c.offset, c.size, old_size) ||
        !RangeWithin(c.address, c.size, uint64_t(1) << 32))
      return Damaged("has a code range that is empty, out of order or past its end");
    end_of_last = uint64_t(c.offset) + c.size;
  }
  if (!fields.Next(&count)) return Damaged("is cut off");
  if (count > kMaxMovedStretches) return Damaged("has too many moved stretches");
  map->stretches.assign(count, {});
  end_of_last = 0;
  for (MovedStretch& s : map->stretches) {
    uint32_t delta = 0;
    if (!fields.Next(&s.address) || !fields.Next(&s.size) || !fields.Next(&delta))
      return Damaged("is cut off");
    s.delta = static_cast<int32_t>(delta);
    if (s.size == 0 || s.address < end_of_last ||
        !RangeWithin(s.address, s.size, uint64_t(1) << 32))
      return Damaged("has a moved stretch that is empty, out of order or past 4 GiB");
    end_of_last = uint64_t(s.address) + s.size;
  }
  *size = 1 + fields.position();
  return Status::Ok();
}

}  // namespace deltaeng
