// Compact deltas of x86 programs under the x86 transforms (FORMAT.md, "The
// x86 branch transform" and "The x86 reference map"): the transform's
// parameters, then the compact delta between the transformed files. The
// engine applies them through DecodeEntryData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/encode/compact_encoder.h"
#include "deltaeng/transforms/x86/x86_branches.h"
#include "deltaeng/transforms/x86/x86_references.h"

namespace deltaeng {

// The streams of the compact delta between |old_file| and |new_file|, both
// transformed with their code ranges.
CompactStreams MatchX86Compact(const uint8_t* old_file, size_t old_size,
                               const CodeRanges& old_code, const uint8_t* new_file,
                               size_t new_size, const CodeRanges& new_code,
                               const CompactProgress& progress = {});

// Sets *out to the data of a transformed compact delta made of |streams|
// (from MatchX86Compact with the same code ranges), and *method to the
// compact delta's method (PackCompact). False when the encoder ran out of
// memory.
bool PackX86Compact(const CompactStreams& streams, const CodeRanges& old_code,
                    const CodeRanges& new_code, std::vector<uint8_t>* out,
                    Method* method = nullptr, const ParallelFor& parallel = InOrder);

// Sets *out to the data of a transformed compact delta from |old_file|,
// whose code ranges are |old_code|, to |new_file|, whose code ranges are
// |new_code| (FindX86Code gives them). False when the encoder ran out of
// memory.
bool EncodeX86Compact(const uint8_t* old_file, size_t old_size, const CodeRanges& old_code,
                      const uint8_t* new_file, size_t new_size, const CodeRanges& new_code,
                      std::vector<uint8_t>* out, const CompactProgress& progress = {});

// The reference map from |old_file| to |new_file|, both x86 programs of the
// same width: the code of the old one, and how the stretches that |plain|,
// the streams of a compact delta between them, copies moved from one to
// the other. False when either file is not such a program or nothing
// moved.
bool PlanReferenceMap(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                      size_t new_size, const CompactStreams& plain, ReferenceMap* map);

// The streams of the compact delta from |old_file| adjusted by |map| to
// |new_file|.
CompactStreams MatchX86Mapped(const uint8_t* old_file, size_t old_size, const ReferenceMap& map,
                              const uint8_t* new_file, size_t new_size,
                              const CompactProgress& progress = {});

// Sets *out to the data of a mapped compact delta made of |streams| (from
// MatchX86Mapped with the same map), and *method as above. False when the
// encoder ran out of memory.
bool PackX86Mapped(const CompactStreams& streams, const ReferenceMap& map,
                   std::vector<uint8_t>* out, Method* method = nullptr,
                   const ParallelFor& parallel = InOrder);

// Both of the above at once.
bool EncodeX86Mapped(const uint8_t* old_file, size_t old_size, const ReferenceMap& map,
                     const uint8_t* new_file, size_t new_size, std::vector<uint8_t>* out,
                     const CompactProgress& progress = {});

}  // namespace deltaeng
