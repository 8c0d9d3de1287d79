// The stand-in's open files: CreateFile and the calls on the handles it
// gives, each a number of this process's own table (handle_table.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/files/handle_table.h"
#include "platform/win32_values.h"

namespace platform {

class OpenFiles {
 public:
  // The FileSystem calls of the same names. Share modes are accepted and
  // not enforced: Linux has no such locks between unrelated processes.
  Handle CreateFile(const std::string& path, uint32_t access, uint32_t share,
                    uint32_t disposition, uint32_t flags_and_attributes);
  bool ReadFile(Handle file, void* buffer, uint32_t size, uint32_t* read);
  bool WriteFile(Handle file, const void* buffer, uint32_t size,
                 uint32_t* written);
  uint32_t SetFilePointer(Handle file, int32_t distance, int32_t* high,
                          uint32_t method);
  bool SetEndOfFile(Handle file);
  uint32_t GetFileSize(Handle file, uint32_t* high);
  bool FlushFileBuffers(Handle file);
  bool CloseHandle(Handle file);

 private:
  struct OpenFile {
    int fd = -1;
    bool readable = false;
    bool writable = false;
  };

  // Runs |use| on the open file |file|; false (kErrorInvalidHandle) when
  // |file| is not an open file.
  template <typename Use>
  bool WithFile(Handle file, Use use);

  HandleTable<OpenFile> files_;
};

}  // namespace platform
