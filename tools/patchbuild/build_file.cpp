#include "tools/patchbuild/build_file.h"

#include "platform/file_system.h"
#include "platform/last_error.h"

namespace patchbuild {
namespace {

constexpr int64_t kLongestMove = 0x7FFFFFFF;

}  // namespace

std::unique_ptr<BuildFileReader> BuildFileReader::Open(const std::string& path,
                                                       uint32_t* error) {
  const platform::Handle file =
      platform::Files().CreateFile(path, platform::kGenericRead, platform::kFileShareRead,
                                   platform::kOpenExisting, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) {
    *error = platform::GetLastError();
    return nullptr;
  }
  std::unique_ptr<BuildFileReader> reader(new BuildFileReader(file));
  if (!reader->FindSize()) {
    *error = platform::GetLastError();
    return nullptr;
  }
  return reader;
}

BuildFileReader::~BuildFileReader() { platform::Files().CloseHandle(file_); }

bool BuildFileReader::MoveTo(uint64_t offset) {
  platform::FileSystem& files = platform::Files();
  if (offset <= uint64_t(kLongestMove)) {
    platform::SetLastError(0);
    if (files.SetFilePointer(file_, static_cast<int32_t>(offset), platform::kFileBegin) ==
            platform::kInvalidSetFilePointer &&
        platform::GetLastError() != 0)
      return false;
    position_ = offset;
    return true;
  }
  while (position_ != offset) {
    const int64_t left = int64_t(offset - position_);  // either way
    const int64_t step = left > kLongestMove ? kLongestMove : left < -kLongestMove ? -kLongestMove : left;
    platform::SetLastError(0);
    const uint32_t low = files.SetFilePointer(file_, static_cast<int32_t>(step),
                                              platform::kFileCurrent);
    position_ += static_cast<uint64_t>(step);
    if (low != static_cast<uint32_t>(position_) ||
        (low == platform::kInvalidSetFilePointer && platform::GetLastError() != 0))
      return false;
  }
  return true;
}

bool BuildFileReader::ReadHere(void* out, size_t size, size_t* read) {
  uint8_t* p = static_cast<uint8_t*>(out);
  *read = 0;
  while (size > 0) {
    uint32_t got = 0;
    const uint32_t ask = size < (1u << 30) ? static_cast<uint32_t>(size) : (1u << 30);
    if (!platform::Files().ReadFile(file_, p, ask, &got)) return false;
    if (got == 0) break;
    p += got;
    size -= got;
    *read += got;
    position_ += got;
  }
  return true;
}

// The size is the low 32 bits GetFileSize tells plus the multiple of 4 GiB
// where a byte just before exists and none at.
bool BuildFileReader::FindSize() {
  platform::SetLastError(0);
  const uint32_t low = platform::Files().GetFileSize(file_);
  if (low == platform::kInvalidFileSize && platform::GetLastError() != 0) return false;
  for (uint64_t size = low;; size += uint64_t(1) << 32) {
    uint8_t byte = 0;
    size_t read = 0;
    if (!MoveTo(size) || !ReadHere(&byte, 1, &read)) return false;
    if (read == 0) {
      size_ = size;
      return true;
    }
  }
}

bool BuildFileReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!deltaeng::RangeWithin(offset, size, size_)) return false;
  size_t read = 0;
  if (offset != position_ && !MoveTo(offset)) return false;
  return ReadHere(out, size, &read) && read == size;
}

}  // namespace patchbuild
