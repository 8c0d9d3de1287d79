// Applies a VCDIFF delta (RFC 3284, as FORMAT.md describes the subset) to a
// source, writing the target window by window. It reads the source only
// where the delta copies from it and holds one target window in memory.
// Damaged input of any kind gives Fault::kDamaged, never a read outside the
// source, the delta or the window.
#pragma once

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"

namespace deltaeng {

Status DecodeVcdiff(Reader& delta, Reader& source, Writer& target);

}  // namespace deltaeng
