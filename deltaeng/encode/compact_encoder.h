// Makes a compact delta (FORMAT.md, "Compact deltas"). Matches are found
// through the suffix array of the old file and grown over neighbouring
// bytes while at least half of them agree, so that code moved with small
// changes (shifted addresses, renumbered constants) becomes a copy plus
// differences that are mostly zero; the three streams are then packed
// into block streams (method 3), or, when each fits one block, into LZMA
// streams (method 1). Needs about 4 bytes per old byte for the suffix array, besides the
// streams and the LZMA encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "deltaeng/encode/block_stream_writer.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// Told the number of new bytes matched so far, now and then.
using CompactProgress = std::function<void(uint64_t done)>;

// The three streams of a compact delta, before they are packed.
struct CompactStreams {
  std::vector<uint8_t> control, difference, extra;
};

// The streams of the delta from |old_file| to |new_file|.
CompactStreams MatchCompact(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                            size_t new_size, const CompactProgress& progress = {});

// About the size of the packed delta, found by packing the streams quickly
// (in about a tenth of the time) and less tightly: enough to choose between
// candidate deltas, so that only the chosen one is packed for good. Zero
// when the encoder ran out of memory.
uint64_t EstimateCompact(const CompactStreams& streams);

// The LZMA models of the control, difference and extra streams.
LzmaModel CompactStreamModel(int stream);

// Sets *out to the delta made of |streams|, and *method to its method:
// Method::kCompact, whole LZMA streams, when each stream fits one block,
// else Method::kBlocks. Blocks are
// packed through |parallel|. False when the LZMA encoder ran out of memory.
bool PackCompact(const CompactStreams& streams, std::vector<uint8_t>* out,
                 Method* method = nullptr, const ParallelFor& parallel = InOrder);

// Sets *out to the delta from |old_file| to |new_file|, and *method. False
// when the LZMA encoder ran out of memory.
bool EncodeCompact(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                   size_t new_size, std::vector<uint8_t>* out,
                   const CompactProgress& progress = {}, Method* method = nullptr);

}  // namespace deltaeng
