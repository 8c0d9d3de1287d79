// Writes a VCDIFF delta (RFC 3284, default code table, no secondary
// compression) that turns a source into a target, as FORMAT.md describes:
// windows of up to 4 MiB of target, each with the part of the source that
// it copies from. Matches are found through a hash index of the whole
// source and of the target window decoded so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {

// Told the number of target bytes encoded so far, after each window.
using EncodeProgress = std::function<void(uint64_t done)>;

// False when |out| failed to take the delta.
bool EncodeVcdiff(const uint8_t* source, size_t source_size,
                  const uint8_t* target, size_t target_size, Writer& out,
                  const EncodeProgress& progress = {});

}  // namespace deltaeng
