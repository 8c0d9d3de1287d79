// Compact deltas of x86 programs under the x86 branch transform
// (FORMAT.md, "The x86 branch transform"): the code ranges of both files,
// then the compact delta between their transformed bytes. The engine
// applies them through DecodeEntryData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/compact_encoder.h"
#include "deltaeng/x86_branches.h"

namespace deltaeng {

// The streams of the compact delta between |old_file| and |new_file|, both
// transformed with their code ranges.
CompactStreams MatchX86Compact(const uint8_t* old_file, size_t old_size,
                               const CodeRanges& old_code, const uint8_t* new_file,
                               size_t new_size, const CodeRanges& new_code,
                               const CompactProgress& progress = {});

// Sets *out to the data of a transformed compact delta made of |streams|
// (from MatchX86Compact with the same code ranges). False when the encoder
// ran out of memory.
bool PackX86Compact(const CompactStreams& streams, const CodeRanges& old_code,
                    const CodeRanges& new_code, std::vector<uint8_t>* out);

// Sets *out to the data of a transformed compact delta from |old_file|,
// whose code ranges are |old_code|, to |new_file|, whose code ranges are
// |new_code| (FindX86Code gives them). False when the encoder ran out of
// memory.
bool EncodeX86Compact(const uint8_t* old_file, size_t old_size, const CodeRanges& old_code,
                      const uint8_t* new_file, size_t new_size, const CodeRanges& new_code,
                      std::vector<uint8_t>* out, const CompactProgress& progress = {});

}  // namespace deltaeng
