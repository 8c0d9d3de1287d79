// The suffix array of a byte string, built in linear time by induced
// sorting (SA-IS): the start of every suffix, in the order of the
// suffixes. Takes 4 bytes per input byte, and a few percent more while it
// is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deltaeng {

// |size| must be below 2^31.
std::vector<int32_t> BuildSuffixArray(const uint8_t* data, size_t size);

}  // namespace deltaeng
