#include "updater/read_whole_file.h"

#include <new>

#include "platform/file_system.h"

namespace updater {
namespace {

// Reads |size| bytes from the start of |file|; false when a read fails or
// the file ends sooner.
bool ReadAll(platform::FileSystem& files, platform::Handle file, uint32_t size,
             std::string& bytes) {
  // The size comes from the file and may be more than memory can hold; catching the exception here
  // lets the caller still close the file.
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint32_t done = 0;
  while (done < size) {
    uint32_t read = 0;
    // A read that succeeds with zero bytes means the end of the file; without this test the loop
    // would never finish.
    if (!files.ReadFile(file, &bytes[done], size - done, &read) || read == 0)
      return false;
    done += read;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(std::string path, std::string& contents) {
  platform::FileSystem& files = platform::Files();
  const platform::Handle file =
      files.CreateFile(path, platform::kGenericRead, platform::kFileShareRead,
                       platform::kOpenExisting, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) return false;
  uint32_t high = 0;
  const uint32_t size = files.GetFileSize(file, &high);
  std::string bytes;
  const bool read = size != platform::kInvalidFileSize && high == 0 &&
                    ReadAll(files, file, size, bytes);
  files.CloseHandle(file);
  if (read) contents.swap(bytes);
  return read;
}

}  // namespace updater
