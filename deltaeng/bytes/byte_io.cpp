#include "deltaeng/bytes/byte_io.h"

#include <cstring>

namespace deltaeng {

bool MemoryReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!RangeWithin(offset, size, size_)) return false;
  if (size > 0) std::memcpy(out, data_ + offset, size);
  return true;
}

bool SliceReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!RangeWithin(offset, size, size_)) return false;
  return base_.ReadAt(offset_ + offset, out, size);
}

bool MemoryWriter::Write(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
  return true;
}

}  // namespace deltaeng
