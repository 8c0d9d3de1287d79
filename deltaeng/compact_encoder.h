// Makes a compact delta (FORMAT.md, "Compact deltas"). Matches are found
// through the suffix array of the old file and grown over neighbouring
// bytes while at least half of them agree, so that code moved with small
// changes (shifted addresses, renumbered constants) becomes a copy plus
// differences that are mostly zero; the three streams are then packed with
// LZMA. Needs about 4 bytes per old byte for the suffix array, besides the
// streams and the LZMA encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace deltaeng {

// Told the number of new bytes matched so far, now and then.
using CompactProgress = std::function<void(uint64_t done)>;

// Sets *out to the delta from |old_file| to |new_file|. False when the LZMA
// encoder ran out of memory.
bool EncodeCompact(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                   size_t new_size, std::vector<uint8_t>* out,
                   const CompactProgress& progress = {});

}  // namespace deltaeng
