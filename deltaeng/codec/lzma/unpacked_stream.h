// A stream of packed bytes read as the bytes it unpacks to, front to back:
// what a compact delta reads its three streams through, whether each is one
// LZMA stream or a block stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deltaeng/bytes/status.h"

namespace deltaeng {

class UnpackedStream {
 public:
  virtual ~UnpackedStream() = default;
  // Reads what comes first (properties, headers); first of all.
  virtual Status Start() = 0;
  // Unpacks the next |size| bytes into |out|; damage when the stream has
  // fewer than |size| bytes left.
  virtual Status Read(void* out, size_t size) = 0;
  // After the last byte: the stream must end exactly at its length.
  virtual Status Finish() = 0;
  // Unpacked bytes not read yet.
  virtual uint64_t left() const = 0;
};

}  // namespace deltaeng
