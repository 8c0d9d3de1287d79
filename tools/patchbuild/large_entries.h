// The data of entries whose files are too large to be held in memory:
// a delta matched by the bounded matcher (deltaeng/encode/bounded_matcher.h)
// as a compact delta of method 3, and an added file as one block stream,
// both written into the patch as they are made. The delta's three streams
// come out side by side, so each is spooled to a file of its own next to
// the patch and copied in after its header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/encode/block_stream_writer.h"

namespace patchbuild {

struct LargeEntry {
  std::string old_file, new_file;  // full paths (old_file empty for an add)
  std::string spool;               // the name the spooled streams' names start with
  uint64_t memory = 0;
  deltaeng::ParallelFor parallel = deltaeng::InOrder;
  std::function<void(double)> progress;  // 0 to 1
};

// Writes the entry's data to |out|; sets *error when it fails.
bool WriteLargeDelta(const LargeEntry& entry, deltaeng::Writer& out, std::string* error);
bool WriteLargeAdd(const LargeEntry& entry, deltaeng::Writer& out, std::string* error);

}  // namespace patchbuild
