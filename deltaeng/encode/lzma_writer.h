// Packs bytes into an LZMA stream as FORMAT.md describes ("LZMA streams"):
// the properties, then the data without an end marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deltaeng {

// How the literals are modelled: |lc| high bits of the byte before as
// context, |lp| and |pb| low bits of the position. The first suits files
// in general; the second suits data without a useful alignment, such as
// the difference and control streams of a compact delta, whose bytes
// follow no fixed stride.
struct LzmaModel {
  int lc, lp, pb;
};
constexpr LzmaModel kLzmaModelGeneral = {3, 0, 2};
constexpr LzmaModel kLzmaModelUnaligned = {1, 0, 0};

// kBest searches hard for the smallest stream; kQuick, about ten times as
// fast, takes the first good match it sees; kRuns does the same with
// matches as long as kBest's, for data that is mostly long runs, which it
// packs about as tightly as kBest and many times as fast.
enum class LzmaEffort { kBest, kQuick, kRuns };

// Sets *out to the stream of |size| bytes at |data|, with a dictionary of
// at most |max_dictionary| bytes (and no larger than the data needs); no
// bytes at all for no data. False when the encoder ran out of memory.
bool PackLzma(const uint8_t* data, size_t size, uint32_t max_dictionary,
              std::vector<uint8_t>* out, LzmaModel model = kLzmaModelGeneral,
              LzmaEffort effort = LzmaEffort::kBest);

}  // namespace deltaeng
