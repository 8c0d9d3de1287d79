#include "deltaeng/apply/seam_files.h"

#include <algorithm>
#include <cstring>

#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

constexpr size_t kReadCache = 256 * 1024;
// Reads of a block cache's block and longer go straight to the file.
constexpr size_t kDirectRead = 64 * 1024;
constexpr size_t kWriteBuffer = 1024 * 1024;
constexpr uint64_t kHashPiece = 1024 * 1024;

}  // namespace

std::unique_ptr<SeamFileReader> SeamFileReader::Open(const std::string& path,
                                                     uint32_t* error, Access access) {
  platform::FileSystem& files = platform::Files();
  const uint32_t rights =
      platform::kGenericRead | (access == Access::kReadAndWrite ? platform::kGenericWrite : 0);
  const platform::Handle file =
      files.CreateFile(path, rights, platform::kFileShareRead,
                       platform::kOpenExisting, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) {
    *error = platform::GetLastError();
    return nullptr;
  }
  uint32_t high = 0;
  const uint32_t low = files.GetFileSize(file, &high);
  if (low == platform::kInvalidFileSize &&
      platform::GetLastError() != platform::kErrorSuccess) {
    *error = platform::GetLastError();
    files.CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<SeamFileReader>(
      new SeamFileReader(file, (uint64_t{high} << 32) | low));
}

SeamFileReader::~SeamFileReader() { platform::Files().CloseHandle(file_); }

bool SeamFileReader::ReadFromFile(uint64_t offset, void* out, size_t size) {
  platform::FileSystem& files = platform::Files();
  int32_t high = static_cast<int32_t>(offset >> 32);
  const uint32_t low = files.SetFilePointer(
      file_, static_cast<int32_t>(offset), &high, platform::kFileBegin);
  if (low != static_cast<uint32_t>(offset) ||
      high != static_cast<int32_t>(offset >> 32) ||
      (low == platform::kInvalidSetFilePointer &&
       platform::GetLastError() != platform::kErrorSuccess))
    return false;
  uint8_t* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    uint32_t read = 0;
    const uint32_t ask = size < (1u << 30) ? static_cast<uint32_t>(size) : (1u << 30);
    if (!files.ReadFile(file_, p, ask, &read) || read == 0) return false;
    p += read;
    size -= read;
  }
  return true;
}

bool SeamFileReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!RangeWithin(offset, size, size_)) return false;
  if (size >= kDirectRead) return ReadFromFile(offset, out, size);
  if (offset < cache_start_ || offset + size > cache_start_ + cache_.size()) {
    uint64_t fill = size_ - offset;
    if (fill > kReadCache) fill = kReadCache;
    cache_.resize(static_cast<size_t>(fill));
    if (!ReadFromFile(offset, cache_.data(), cache_.size())) {
      cache_.clear();
      return false;
    }
    cache_start_ = offset;
  }
  std::memcpy(out, cache_.data() + (offset - cache_start_), size);
  return true;
}

std::unique_ptr<SeamFileWriter> SeamFileWriter::Create(const std::string& path,
                                                       uint32_t* error) {
  // Made first: no file is left behind should there be no memory for it.
  std::unique_ptr<SeamFileWriter> writer(new SeamFileWriter(platform::kInvalidHandle));
  writer->file_ = platform::Files().CreateFile(
      path, platform::kGenericWrite, 0, platform::kCreateNew,
      platform::kFileAttributeNormal);
  if (writer->file_ == platform::kInvalidHandle) {
    *error = platform::GetLastError();
    return nullptr;
  }
  return writer;
}

SeamFileWriter::~SeamFileWriter() {
  if (file_ != platform::kInvalidHandle) platform::Files().CloseHandle(file_);
}

bool SeamFileWriter::Write(const void* data, size_t size) {
  if (error_ != 0) return false;
  hash_.Update(data, size);
  size_ += size;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (buffered_ + size > kWriteBuffer && !Flush()) return false;
  // Large pieces go straight to the file.
  if (size >= kWriteBuffer) return WriteThrough(p, size);
  if (buffer_.data() == nullptr) buffer_ = ReusedBytes(kWriteBuffer);
  std::memcpy(buffer_.data() + buffered_, p, size);
  buffered_ += size;
  return true;
}

bool SeamFileWriter::Flush() {
  const bool ok = WriteThrough(buffer_.data(), buffered_);
  buffered_ = 0;
  return ok;
}

bool SeamFileWriter::WriteThrough(const uint8_t* data, size_t size) {
  while (size > 0 && error_ == 0) {
    uint32_t written = 0;
    const uint32_t ask = size < (1u << 30) ? static_cast<uint32_t>(size) : (1u << 30);
    if (!platform::Files().WriteFile(file_, data, ask, &written) || written == 0) {
      const uint32_t error = platform::GetLastError();
      error_ = error != 0 ? error : platform::kErrorWriteFault;
    }
    data += written;
    size -= written;
  }
  return error_ == 0;
}

bool SeamFileWriter::Close() { return Finish(true); }

bool SeamFileWriter::CloseUnflushed() { return Finish(false); }

bool SeamFileWriter::Finish(bool flush) {
  Flush();
  // On disk before the file can be renamed into place.
  if (flush && error_ == 0 && !platform::Files().FlushFileBuffers(file_))
    error_ = platform::GetLastError();
  if (!platform::Files().CloseHandle(file_) && error_ == 0)
    error_ = platform::GetLastError();
  file_ = platform::kInvalidHandle;
  return error_ == 0;
}

bool HashFile(Reader& reader, uint64_t* hash) {
  Xxh64 state;
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(reader.Size(), kHashPiece));
  ReusedBytes buffer(piece);
  for (uint64_t at = 0; at < reader.Size();) {
    uint64_t n = reader.Size() - at;
    if (n > piece) n = piece;
    if (!reader.ReadAt(at, buffer.data(), static_cast<size_t>(n))) return false;
    state.Update(buffer.data(), static_cast<size_t>(n));
    at += n;
  }
  *hash = state.Digest();
  return true;
}

}  // namespace deltaeng
