// Applies a compact delta (FORMAT.md, "Compact deltas", and "Compact
// deltas of method 3", whose streams are block streams) to an old file,
// writing the new one front to back. It reads the old file where the
// steps say, in pieces, and holds only the three stream decoders and small
// buffers in memory. Damaged input of any kind gives Fault::kDamaged, never
// a read outside the old file or the delta, or more than |new_size| bytes
// written.
#pragma once

#include <cstdint>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// |method| is Method::kCompact or Method::kBlocks.
Status DecodeCompact(Reader& delta, Reader& old_file, uint64_t new_size, Writer& out,
                     Method method = Method::kCompact);

}  // namespace deltaeng
