// The byte-order conversion of STR# data stored big-endian: the first
// 16-bit field (which selects the form) and, for the plain list of texts,
// the count that follows it. Nothing else of the data is converted.
#pragma once

#include <cstdint>

namespace strings {

void StrConversion(char* data, int32_t size);

}  // namespace strings
