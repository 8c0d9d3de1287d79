// Byte sources and sinks that the delta and patch code works over: a
// source answers positioned reads, so that an old file, a patch file or a
// delta inside it is read on demand and never needs to be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deltaeng {

class Reader {
 public:
  virtual ~Reader() = default;
  virtual uint64_t Size() const = 0;
  // Reads |size| bytes from |offset| into |out|. False when the range goes
  // past Size() or the bytes could not be read.
  virtual bool ReadAt(uint64_t offset, void* out, size_t size) = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  // Appends |size| bytes; false when they could not be written.
  virtual bool Write(const void* data, size_t size) = 0;
};

class MemoryReader : public Reader {
 public:
  MemoryReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit MemoryReader(const std::vector<uint8_t>& bytes)
      : MemoryReader(bytes.data(), bytes.size()) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// |size| bytes of |base| from |offset| on, seen as a source of their own.
class SliceReader : public Reader {
 public:
  SliceReader(Reader& base, uint64_t offset, uint64_t size)
      : base_(base), offset_(offset), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override;

 private:
  Reader& base_;
  uint64_t offset_;
  uint64_t size_;
};

class MemoryWriter : public Writer {
 public:
  bool Write(const void* data, size_t size) override;
  std::vector<uint8_t> bytes;
};

// True when [offset, offset + size) lies within [0, limit), without
// overflowing.
inline bool RangeWithin(uint64_t offset, uint64_t size, uint64_t limit) {
  return offset <= limit && size <= limit - offset;
}

// The |bytes|-byte (at most 8) little-endian integer at |p|, as the patch
// file and the programs' headers store their numbers.
inline uint64_t LoadLittleEndian(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// Stores the low |bytes| bytes (at most 8) of |value| at |p|, little-endian.
inline void StoreLittleEndian(uint8_t* p, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i, value >>= 8) p[i] = uint8_t(value);
}

}  // namespace deltaeng
