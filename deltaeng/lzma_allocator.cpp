/*
 * Wraps malloc and free in the one callback table that reader and writer share.
 */
#include "deltaeng/lzma_allocator.h"

#include <cstdlib>

namespace deltaeng {
namespace {

void* Allocate(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }

}  // namespace

ISzAlloc g_lzma_allocator = {Allocate, Free};

}  // namespace deltaeng
