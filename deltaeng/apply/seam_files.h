// Files of the install folder and the patch, reached through the platform
// seam: a reader with positioned, cached reads, and a writer that buffers,
// counts and hashes what it writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/format/xxh64.h"
#include "platform/win32_values.h"

namespace deltaeng {

class SeamFileReader : public Reader {
 public:
  enum class Access { kRead, kReadAndWrite };
  // Opens |path| for reading, and for writing too when |access| says so
  // (sharing reading only either way); null with *error set to a Win32
  // error number when it cannot be opened.
  static std::unique_ptr<SeamFileReader> Open(const std::string& path,
                                              uint32_t* error,
                                              Access access = Access::kRead);
  ~SeamFileReader() override;

  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override;

 private:
  SeamFileReader(platform::Handle file, uint64_t size)
      : file_(file), size_(size) {}
  bool ReadFromFile(uint64_t offset, void* out, size_t size);

  platform::Handle file_;
  uint64_t size_;
  std::vector<uint8_t> cache_;
  uint64_t cache_start_ = 0;
};

class SeamFileWriter : public Writer {
 public:
  // Creates |path|, which must not exist yet; null with *error set when it
  // cannot be created.
  static std::unique_ptr<SeamFileWriter> Create(const std::string& path,
                                                uint32_t* error);
  ~SeamFileWriter() override;

  bool Write(const void* data, size_t size) override;
  // Writes what is buffered, flushes the file to disk and closes it; false
  // when a write, the flush or the close failed, at any time.
  bool Close();
  // The same without the flush, for a caller that flushes many files at
  // once afterwards (FlushFilesAndFolders).
  bool CloseUnflushed();
  // The Win32 error of the first failure.
  uint32_t error() const { return error_; }
  uint64_t size() const { return size_; }
  uint64_t hash() const { return hash_.Digest(); }

 private:
  explicit SeamFileWriter(platform::Handle file) : file_(file) {}
  bool Flush();
  bool WriteThrough(const uint8_t* data, size_t size);
  bool Finish(bool flush);

  platform::Handle file_;
  ReusedBytes buffer_;  // made on the first write that it holds
  size_t buffered_ = 0;
  uint64_t size_ = 0;
  Xxh64 hash_;
  uint32_t error_ = 0;
};

// Size and hash of a whole file, read through |reader|.
bool HashFile(Reader& reader, uint64_t* hash);

}  // namespace deltaeng
