// The allocator that the LZMA coders get memory from: the C heap, so that a
// failed allocation comes back to the coder as a null pointer and the coder
// reports it.
#pragma once

#include "Types.h"

namespace deltaeng {

extern ISzAlloc g_lzma_allocator;

}  // namespace deltaeng
