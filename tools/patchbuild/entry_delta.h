// The delta of one changed file, made in two steps so that the packing of
// one file can go on beside the matching of the next. Choose makes a
// VCDIFF delta and the streams of a compact one, and for x86 programs
// compact ones under the x86 branch transform and under the reference map
// too, side by side, and keeps the compact candidate that a quick packing
// finds smallest. Pack packs that one for good (packing takes most of the
// time) and keeps it or the VCDIFF delta, whichever is smaller. What is
// chosen does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/encode/compact_encoder.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/transforms/x86/x86_branches.h"
#include "deltaeng/transforms/x86/x86_references.h"
#include "tools/patchbuild/task_group.h"

namespace patchbuild {

class EntryDelta {
 public:
  // Works on |budget|'s threads; the calling thread alone tells how far
  // it is, from 0 to 1. False when out of memory.
  bool Choose(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
              ThreadBudget& budget, const std::function<void(double)>& progress);

  // Sets *data to the smaller delta, and the entry's method and transform;
  // packs blocks through |parallel|. False when out of memory.
  bool Pack(deltaeng::PatchEntry* e, std::vector<uint8_t>* data,
            const deltaeng::ParallelFor& parallel = deltaeng::InOrder);

 private:
  deltaeng::MemoryWriter vcdiff_;
  deltaeng::CompactStreams chosen_;
  deltaeng::Transform transform_ = deltaeng::Transform::kNone;
  deltaeng::CodeRanges old_code_, new_code_;  // of kX86Branches
  deltaeng::ReferenceMap map_;                // of kX86References
};

}  // namespace patchbuild
