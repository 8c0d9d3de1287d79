// The builder's reader of an old or new file of any size, through the
// platform seam. The seam's SetFilePointer and GetFileSize carry 32 bits;
// moving by relative steps of less than 2 GiB and finding the high part of
// the size by reading where the file would end reach every byte of a large
// file where the backend allows relative moves past 4 GiB (the stand-in
// does). Both live in MoveTo and FindSize, which turn into single calls
// once the seam has its 64-bit calls.
//
// Not for two threads at once: each thread opens its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "deltaeng/bytes/byte_io.h"
#include "platform/win32_values.h"

namespace patchbuild {

class BuildFileReader : public deltaeng::Reader {
 public:
  // Null with *error set to a Win32 error number when |path| cannot be
  // opened or its size cannot be found.
  static std::unique_ptr<BuildFileReader> Open(const std::string& path, uint32_t* error);
  ~BuildFileReader() override;

  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override;

 private:
  explicit BuildFileReader(platform::Handle file) : file_(file) {}
  bool MoveTo(uint64_t offset);
  bool FindSize();
  // Reads up to |size| bytes at the file position; sets *read.
  bool ReadHere(void* out, size_t size, size_t* read);

  platform::Handle file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

}  // namespace patchbuild
