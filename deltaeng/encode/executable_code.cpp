#include "deltaeng/encode/executable_code.h"

#include <algorithm>
#include <cstring>

#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {
namespace {

// Little-endian fields of a file, read only where they lie inside it.
class Fields {
 public:
  Fields(const uint8_t* file, size_t size) : file_(file), size_(size) {}
  bool Has(uint64_t offset, uint64_t length) const { return RangeWithin(offset, length, size_); }
  uint64_t Get(uint64_t offset, int bytes) const {
    return LoadLittleEndian(file_ + offset, bytes);
  }

 private:
  const uint8_t* file_;
  size_t size_;
};

constexpr uint16_t kPeI386 = 0x14C, kPeAmd64 = 0x8664;
constexpr uint32_t kPeCode = 0x20, kPeExecute = 0x20000000;

bool PeLayout(const Fields& f, X86Layout* layout) {
  if (!f.Has(0, 64) || f.Get(0, 2) != 0x5A4D) return false;  // "MZ"
  const uint64_t pe = f.Get(0x3C, 4);
  if (!f.Has(pe, 24) || f.Get(pe, 4) != 0x00004550) return false;  // "PE\0\0"
  const uint64_t machine = f.Get(pe + 4, 2);
  if (machine != kPeI386 && machine != kPeAmd64) return false;
  layout->wide = machine == kPeAmd64;
  const uint64_t count = f.Get(pe + 6, 2);
  const uint64_t table = pe + 24 + f.Get(pe + 20, 2);
  if (!f.Has(table, count * 40)) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t s = table + 40 * i;
    const bool code = (f.Get(s + 36, 4) & (kPeCode | kPeExecute)) != 0;
    layout->sections.push_back({f.Get(s + 20, 4), f.Get(s + 16, 4), f.Get(s + 12, 4), code});
  }
  return true;
}

constexpr uint16_t kElfI386 = 3, kElfX8664 = 62;
constexpr uint32_t kElfNoBits = 8, kElfExecute = 4;

bool ElfLayout(const Fields& f, X86Layout* layout) {
  if (!f.Has(0, 52) || f.Get(0, 4) != 0x464C457F) return false;  // "\x7FELF"
  const uint64_t kind = f.Get(4, 1);
  if ((kind != 1 && kind != 2) || f.Get(5, 1) != 1) return false;  // little-endian
  const bool wide = kind == 2;
  if (wide && !f.Has(0, 64)) return false;
  const uint64_t machine = f.Get(18, 2);
  if (machine != (wide ? kElfX8664 : kElfI386)) return false;
  layout->wide = wide;
  const uint64_t table = wide ? f.Get(0x28, 8) : f.Get(0x20, 4);
  const uint64_t entry_size = f.Get(wide ? 0x3A : 0x2E, 2);
  const uint64_t count = f.Get(wide ? 0x3C : 0x30, 2);
  if (entry_size < (wide ? 64u : 40u) || table > (uint64_t(1) << 32) ||
      !f.Has(table, count * entry_size))
    return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t s = table + i * entry_size;
    const uint64_t flags = wide ? f.Get(s + 8, 8) : f.Get(s + 8, 4);
    if (f.Get(s + 4, 4) == kElfNoBits) continue;
    const bool code = (flags & kElfExecute) != 0;
    layout->sections.push_back(
        wide ? X86Section{f.Get(s + 0x18, 8), f.Get(s + 0x20, 8), f.Get(s + 0x10, 8), code}
             : X86Section{f.Get(s + 0x10, 4), f.Get(s + 0x14, 4), f.Get(s + 0x0C, 4), code});
  }
  return true;
}

}  // namespace

bool FindX86Layout(const uint8_t* file, size_t size, X86Layout* layout) {
  const Fields f(file, size);
  *layout = X86Layout();
  if (!PeLayout(f, layout) && !ElfLayout(f, layout)) return false;
  // Cut at the file's end; sections without bytes in the file go.
  std::vector<X86Section>& sections = layout->sections;
  for (X86Section& s : sections)
    s.size = s.offset < size ? std::min<uint64_t>(s.size, size - s.offset) : 0;
  sections.erase(std::remove_if(sections.begin(), sections.end(),
                                [](const X86Section& s) { return s.size == 0; }),
                 sections.end());
  std::sort(sections.begin(), sections.end(),
            [](const X86Section& a, const X86Section& b) { return a.offset < b.offset; });
  return true;
}

CodeRanges FindX86Code(const uint8_t* file, size_t size) {
  X86Layout layout;
  if (!FindX86Layout(file, size, &layout)) return {};
  CodeRanges code;
  for (const X86Section& s : layout.sections) {
    if (!s.code) continue;
    const uint64_t end = s.offset + s.size;
    if (!code.empty() && s.offset <= uint64_t(code.back().offset) + code.back().size) {
      const uint64_t joined = std::max<uint64_t>(end, uint64_t(code.back().offset) + code.back().size);
      code.back().size = static_cast<uint32_t>(joined - code.back().offset);
      continue;
    }
    code.push_back({static_cast<uint32_t>(s.offset), static_cast<uint32_t>(s.size)});
  }
  if (code.size() > kMaxCodeRanges) return {};
  return code;
}

}  // namespace deltaeng
