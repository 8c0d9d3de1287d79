// The allocators that the LZMA coders get memory from. A failed allocation
// comes back to the coder as a null pointer, which the coder reports.
#pragma once

#include "Types.h"

namespace deltaeng {

// The encoders': the C heap. Their tables are large, made once a stream,
// and the builder runs several encoders at once.
extern ISzAlloc g_lzma_allocator;

// The decoders': the engine's reused memory (reused_memory.h), so that the
// dictionaries of one file after another cost no fresh pages.
extern ISzAlloc g_lzma_decoder_allocator;

}  // namespace deltaeng
