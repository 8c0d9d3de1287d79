// Heap blocks handed out by handle. Every live block sits in one
// process-wide list (newest first), so that a handle that was already freed
// is recognised and left alone instead of being freed twice. The process
// also keeps the result of the last block operation.
#pragma once

#include <cstdint>

namespace strings {

// Result codes of the block operations.
constexpr int32_t kBlockOk = 0;
constexpr int32_t kBlockNotLive = -199;
constexpr int32_t kBlockOutOfMemory = -200;

struct MemBlock;

// A new live block of |size| bytes of undefined content, or null with
// kBlockOutOfMemory when memory runs out (or |size| is negative).
MemBlock* NewBlock(int32_t size);
// Frees the bytes and the handle. A handle that is not live (null, or freed
// already) is left alone and sets kBlockNotLive.
void FreeBlock(MemBlock* block);
// The block's bytes. A block of size 0 gives a non-null pointer that refers
// to no bytes and must not be read or written.
char* BlockData(const MemBlock* block);
int32_t BlockSize(const MemBlock* block);
// The code of the last block operation; each operation first sets it to 0.
int32_t LastBlockError();

}  // namespace strings
