#include "deltaeng/codec/lzma/lzma_allocator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "deltaeng/bytes/reused_memory.h"

namespace deltaeng {
namespace {

void* Allocate(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }

// Each block of reused memory starts with its capacity, which GiveMemory
// needs back; the header keeps the block's alignment.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                      : sizeof(size_t);

void* AllocateReused(void*, size_t size) {
  size_t capacity = 0;
  uint8_t* block = static_cast<uint8_t*>(TakeMemory(kHeader + size, &capacity));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(block) = capacity;
  return block + kHeader;
}

void FreeReused(void*, void* address) {
  if (address == nullptr) return;
  uint8_t* block = static_cast<uint8_t*>(address) - kHeader;
  GiveMemory(block, *reinterpret_cast<size_t*>(block));
}

}  // namespace

ISzAlloc g_lzma_allocator = {Allocate, Free};
ISzAlloc g_lzma_decoder_allocator = {AllocateReused, FreeReused};

}  // namespace deltaeng
