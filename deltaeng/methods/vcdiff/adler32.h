// Adler-32, the checksum that xdelta3 may store for each target window.
#pragma once

#include <cstddef>
#include <cstdint>

namespace deltaeng {

uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace deltaeng
