// Packs bytes into an LZMA stream as FORMAT.md describes ("LZMA streams"):
// the properties, then the data without an end marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deltaeng {

// Sets *out to the stream of |size| bytes at |data|, with a dictionary of
// at most |max_dictionary| bytes (and no larger than the data needs); no
// bytes at all for no data. False when the encoder ran out of memory.
bool PackLzma(const uint8_t* data, size_t size, uint32_t max_dictionary,
              std::vector<uint8_t>* out);

}  // namespace deltaeng
