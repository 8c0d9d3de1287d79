#include "strings/mem_block.h"

#include <cstdlib>
#include <new>

namespace strings {

struct MemBlock {
  char* data;
  int32_t size;
  MemBlock* next;
};

namespace {

MemBlock* live_blocks = nullptr;
int32_t last_block_error = kBlockOk;

}  // namespace

MemBlock* NewBlock(int32_t size) {
  last_block_error = kBlockOk;
  if (size < 0) {
    last_block_error = kBlockOutOfMemory;
    return nullptr;
  }
  // One byte at least, so that an empty block still has a valid pointer.
  char* data = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  MemBlock* block = data ? new (std::nothrow) MemBlock{data, size, live_blocks}
                         : nullptr;
  if (block == nullptr) {
    std::free(data);
    last_block_error = kBlockOutOfMemory;
    return nullptr;
  }
  live_blocks = block;
  return block;
}

void FreeBlock(MemBlock* block) {
  last_block_error = kBlockOk;
  // The handle is compared, never followed, until it is known to be live.
  for (MemBlock** link = &live_blocks; *link != nullptr;
       link = &(*link)->next) {
    if (*link == block) {
      *link = block->next;
      std::free(block->data);
      delete block;
      return;
    }
  }
  last_block_error = kBlockNotLive;
}

char* BlockData(const MemBlock* block) {
  last_block_error = kBlockOk;
  return block->data;
}

int32_t BlockSize(const MemBlock* block) {
  last_block_error = kBlockOk;
  return block->size;
}

int32_t LastBlockError() { return last_block_error; }

}  // namespace strings
