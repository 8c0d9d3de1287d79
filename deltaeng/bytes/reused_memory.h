// Memory for the engine's large buffers (a file's cached blocks, the
// pieces it reads, hashes and writes, LZMA dictionaries), kept when given
// back for the next buffer of about the same size. Memory fresh from the
// system costs a page fault on the first touch of every page, and the C
// library hands large blocks back to the system as soon as they are freed,
// so a patch of many files would pay for the same megabytes again for
// every file. At most kKeptBytes are kept, so the engine's peak memory
// grows by little, and the engine hands them back when it returns; the
// bytes of a buffer are not cleared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace deltaeng {

// Memory of |size| bytes at least (its size in *capacity), kept memory
// when some fits; null when there is none to be had.
void* TakeMemory(size_t size, size_t* capacity);
// Gives back what TakeMemory gave, with the capacity it said.
void GiveMemory(void* memory, size_t capacity);
// Hands all kept memory back to the C library.
void ReleaseKeptMemory();
// For the tests of running out of memory: from now on the call of
// TakeMemory numbered |n| (the next is 0) finds none, as when the system
// has no more; a negative |n| fails none. Returns the number of calls
// since the previous FailMemoryAt.
int FailMemoryAt(int n);

// A buffer of reused memory, given back when it goes.
class ReusedBytes {
 public:
  // Buffers below this size come from the C library as they are.
  static constexpr size_t kReusedFrom = 64 * 1024;
  static constexpr size_t kKeptBytes = 16 * 1024 * 1024;

  ReusedBytes() = default;
  // Throws std::bad_alloc when there is no memory to be had.
  explicit ReusedBytes(size_t size);
  ~ReusedBytes();
  ReusedBytes(ReusedBytes&& other) noexcept;
  ReusedBytes& operator=(ReusedBytes&& other) noexcept;
  ReusedBytes(const ReusedBytes&) = delete;
  ReusedBytes& operator=(const ReusedBytes&) = delete;

  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace deltaeng
