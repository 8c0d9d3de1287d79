// What the LZMA readers of this folder share, and nothing outside it
// includes: how they report damaged data, and the check of the
// properties at the head of every LZMA stream.
#pragma once

#include <cstdint>
#include <string>

#include "LzmaDec.h"
#include "deltaeng/bytes/status.h"

namespace deltaeng {

Status CompressedDataDamaged(const std::string& what);

// Decodes the LZMA_PROPS_SIZE bytes at |properties| into |props|; damaged
// when they are unknown or ask for a dictionary above |max_dictionary|.
Status DecodeProperties(const uint8_t* properties, uint32_t max_dictionary, CLzmaProps* props);

}  // namespace deltaeng
