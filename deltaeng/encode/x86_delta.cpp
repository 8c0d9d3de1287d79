#include "deltaeng/encode/x86_delta.h"

#include <algorithm>
#include <string>

#include "deltaeng/encode/executable_code.h"
#include "deltaeng/methods/compact/compact_format.h"

namespace deltaeng {
namespace {

// Stretches shorter than this are left out of a map: short copies from far
// away are chance matches that say nothing of how the code moved.
constexpr uint64_t kShortestStretch = 256;

std::vector<uint8_t> WithHead(const std::string& head, std::vector<uint8_t> delta) {
  delta.insert(delta.begin(), head.begin(), head.end());
  return delta;
}

// A copy of a compact delta: |size| bytes of the new file from |new_at| on
// come from the old file's bytes from |old_at| on.
struct Copy {
  uint64_t old_at, new_at, size;
};

// The copies that the steps of |control|, a compact delta's control
// stream before packing, make.
std::vector<Copy> Copies(const std::vector<uint8_t>& control) {
  std::vector<Copy> copies;
  size_t at = 0;
  auto next = [&]() {
    uint64_t value = 0;
    for (int shift = 0; at < control.size(); shift += 7) {
      const uint8_t byte = control[at++];
      value |= uint64_t(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    return value;
  };
  uint64_t old_at = 0, new_at = 0;
  while (at < control.size()) {
    const uint64_t copy = next(), extra = next();
    const int64_t seek = compact::IntegerToSeek(next());
    copies.push_back({old_at, new_at, copy});
    old_at += copy + seek;
    new_at += copy + extra;
  }
  return copies;
}

// The section of |layout| that holds |offset|, or null.
const X86Section* SectionAt(const X86Layout& layout, uint64_t offset) {
  for (const X86Section& s : layout.sections)
    if (offset >= s.offset && offset - s.offset < s.size) return &s;
  return nullptr;
}

// Sections that are not loaded have the address 0.
bool Addressable(const X86Section& s) {
  return s.address != 0 && RangeWithin(s.address, s.size, uint64_t(1) << 32);
}

// The stretches of the old program's addresses that |copies| move, cut at
// the sections of either file; sorted, without overlaps, and joined where
// two in a row move alike.
std::vector<MovedStretch> Stretches(const X86Layout& old_layout, const X86Layout& new_layout,
                                    const std::vector<Copy>& copies) {
  std::vector<MovedStretch> found;
  for (const Copy& c : copies) {
    for (uint64_t done = 0; done < c.size;) {
      const X86Section* from = SectionAt(old_layout, c.old_at + done);
      const X86Section* to = SectionAt(new_layout, c.new_at + done);
      if (!from || !to || !Addressable(*from) || !Addressable(*to)) {
        ++done;
        continue;
      }
      const uint64_t old_at = c.old_at + done, new_at = c.new_at + done;
      const uint64_t size = std::min({c.size - done, from->offset + from->size - old_at,
                                      to->offset + to->size - new_at});
      const int64_t old_address = int64_t(from->address + (old_at - from->offset));
      const int64_t new_address = int64_t(to->address + (new_at - to->offset));
      if (size >= kShortestStretch)
        found.push_back({uint32_t(old_address), uint32_t(size),
                         int32_t(new_address - old_address)});
      done += size;
    }
  }
  std::sort(found.begin(), found.end(), [](const MovedStretch& a, const MovedStretch& b) {
    return a.address < b.address;
  });
  std::vector<MovedStretch> stretches;
  for (MovedStretch s : found) {
    if (!stretches.empty()) {
      MovedStretch& last = stretches.back();
      const uint64_t last_end = uint64_t(last.address) + last.size;
      const uint64_t end = uint64_t(s.address) + s.size;
      if (end <= last_end) continue;
      if (last.delta == s.delta) {
        last.size = uint32_t(end - last.address);
        continue;
      }
      if (s.address < last_end) {
        s.size = uint32_t(end - last_end);
        s.address = uint32_t(last_end);
      }
    }
    stretches.push_back(s);
  }
  return stretches;
}

}  // namespace

CompactStreams MatchX86Compact(const uint8_t* old_file, size_t old_size,
                               const CodeRanges& old_code, const uint8_t* new_file,
                               size_t new_size, const CodeRanges& new_code,
                               const CompactProgress& progress) {
  std::vector<uint8_t> before(old_file, old_file + old_size), after(new_file, new_file + new_size);
  TransformX86Branches(old_code, 0, before.data(), before.size(), BranchDirection::kToAbsolute);
  TransformX86Branches(new_code, 0, after.data(), after.size(), BranchDirection::kToAbsolute);
  return MatchCompact(before.data(), before.size(), after.data(), after.size(), progress);
}

bool PackX86Compact(const CompactStreams& streams, const CodeRanges& old_code,
                    const CodeRanges& new_code, std::vector<uint8_t>* out, Method* method,
                    const ParallelFor& parallel) {
  std::vector<uint8_t> delta;
  if (!PackCompact(streams, &delta, method, parallel)) return false;
  *out = WithHead(EncodeCodeRanges(old_code, new_code), std::move(delta));
  return true;
}

bool EncodeX86Compact(const uint8_t* old_file, size_t old_size, const CodeRanges& old_code,
                      const uint8_t* new_file, size_t new_size, const CodeRanges& new_code,
                      std::vector<uint8_t>* out, const CompactProgress& progress) {
  return PackX86Compact(MatchX86Compact(old_file, old_size, old_code, new_file, new_size,
                                        new_code, progress),
                        old_code, new_code, out);
}

bool PlanReferenceMap(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                      size_t new_size, const CompactStreams& plain, ReferenceMap* map) {
  X86Layout old_layout, new_layout;
  if (!FindX86Layout(old_file, old_size, &old_layout) ||
      !FindX86Layout(new_file, new_size, &new_layout) || old_layout.wide != new_layout.wide)
    return false;
  *map = ReferenceMap();
  map->wide = old_layout.wide;
  uint64_t end_of_last = 0;
  for (const X86Section& s : old_layout.sections) {
    if (!s.code || s.offset < end_of_last || !Addressable(s)) continue;
    map->code.push_back({uint32_t(s.offset), uint32_t(s.size), uint32_t(s.address)});
    end_of_last = s.offset + s.size;
  }
  map->stretches = Stretches(old_layout, new_layout, Copies(plain.control));
  return !map->code.empty() && map->code.size() <= kMaxCodeRanges &&
         !map->stretches.empty() && map->stretches.size() <= kMaxMovedStretches;
}

CompactStreams MatchX86Mapped(const uint8_t* old_file, size_t old_size, const ReferenceMap& map,
                              const uint8_t* new_file, size_t new_size,
                              const CompactProgress& progress) {
  std::vector<uint8_t> adjusted(old_file, old_file + old_size);
  AdjustX86References(map, 0, adjusted.data(), adjusted.size());
  return MatchCompact(adjusted.data(), adjusted.size(), new_file, new_size, progress);
}

bool PackX86Mapped(const CompactStreams& streams, const ReferenceMap& map,
                   std::vector<uint8_t>* out, Method* method, const ParallelFor& parallel) {
  std::vector<uint8_t> delta;
  if (!PackCompact(streams, &delta, method, parallel)) return false;
  *out = WithHead(EncodeReferenceMap(map), std::move(delta));
  return true;
}

bool EncodeX86Mapped(const uint8_t* old_file, size_t old_size, const ReferenceMap& map,
                     const uint8_t* new_file, size_t new_size, std::vector<uint8_t>* out,
                     const CompactProgress& progress) {
  return PackX86Mapped(MatchX86Mapped(old_file, old_size, map, new_file, new_size, progress),
                       map, out);
}

}  // namespace deltaeng
