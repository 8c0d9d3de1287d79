// Matches a new file against an old one in memory that depends on a
// budget, not on the files' sizes: the compact delta's streams for files
// too large for the suffix array (compact_encoder.h), which needs about 4
// bytes per old byte besides both whole files.
//
// How: an index of fingerprints over the whole old file, then the new file
// a chunk at a time, each on its own and side by side.
//
// - The index: a rolling hash of every window of 32 bytes of the old file;
//   the windows whose hash falls in one of S buckets (S a power of two,
//   the smallest from 8 up whose index fits the budget) are anchors, so
//   that the same content picks the same anchors in both files. A table
//   keeps, for each anchor hash, the first place it occurs: about 11 bytes
//   per S old bytes.
// - The new file is cut into chunks of 16 MiB. In a chunk, each anchor of
//   the new file is looked up; a window that the old file holds at another
//   alignment than the current one is grown exactly forward and backward,
//   and becomes the new alignment when it is longer, by more than 8 bytes,
//   than what the current alignment already gives there. Between two
//   alignments the bytes are copied as the suffix-array matcher does:
//   the old alignment grown forward and the next one backward while at
//   least half of the bytes agree, with differences, and new bytes between.
//
// It finds every run of equal bytes long enough to hold an anchor (about
// 32 + 2S bytes makes that likely), wherever in the old file, and edits
// within an alignment. It misses shorter runs (the suffix array finds
// those from 8 bytes on), content that the old file holds more than once
// at another place than its first, and a run that crosses a chunk's
// border continues only from the next anchor on. The old file is read
// through a small cache per chunk as the matches lead there, the new
// file a chunk at a time. The chunks do not depend on each other, so the
// streams are the same whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/encode/block_stream_writer.h"
#include "deltaeng/encode/compact_encoder.h"

namespace deltaeng {

// Opens a reader of its own for one thread; null when it cannot.
using OpenReader = std::function<std::unique_ptr<Reader>()>;

// Receives the streams of a compact delta front to back, piece by piece.
class CompactSink {
 public:
  virtual ~CompactSink() = default;
  // |stream| is a compact::StreamIndex. False stops the matching.
  virtual bool Append(int stream, const uint8_t* data, size_t size) = 0;
};

struct BoundedMatch {
  uint64_t memory = uint64_t(2) << 30;  // the budget for the index and the chunks
  ParallelFor parallel = InOrder;
  CompactProgress progress;  // told the new bytes matched so far
};

// How many chunks MatchBounded matches at once within |memory|, and how
// many blocks each of the sink's three block stream writers should pack
// at once (BlockStreamWriter's batch): 1 to 8.
size_t BoundedBatch(uint64_t memory);
// The memory that MatchBounded and its sink need besides the index, and the
// window sampling it picks for an old file of |old_size| bytes within
// |memory|.
uint64_t BoundedWorkingMemory(uint64_t memory);
uint32_t BoundedSampling(uint64_t old_size, uint64_t memory);

// Gives |sink| the streams of the compact delta from the old file to the
// new one, each read through readers that |open_old| and |open_new| open.
// False when a file could not be read or the sink refused.
bool MatchBounded(const OpenReader& open_old, const OpenReader& open_new,
                  const BoundedMatch& options, CompactSink& sink);

}  // namespace deltaeng
