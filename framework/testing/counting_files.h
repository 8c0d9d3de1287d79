// A file system for tests that counts the file calls the framework makes
// and forwards them to the backend. Install it with platform::ScopedFiles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace framework_testing {

class CountingFiles : public platform::FileSystemWrapper {
 public:
  CountingFiles() : FileSystemWrapper(platform::Files()) {}

  bool ReadFile(platform::Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    reads.push_back(size);
    return FileSystemWrapper::ReadFile(file, buffer, size, read);
  }
  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    writes.push_back(size);
    return FileSystemWrapper::WriteFile(file, buffer, size, written);
  }
  uint32_t SetFilePointer(platform::Handle file, int32_t distance,
                          int32_t* high, uint32_t method) override {
    ++pointer_moves;
    return FileSystemWrapper::SetFilePointer(file, distance, high, method);
  }
  bool FlushFileBuffers(platform::Handle file) override {
    ++flushes;
    return FileSystemWrapper::FlushFileBuffers(file);
  }
  bool LookUpMoveFileEx() override {
    ++move_ex_lookups;
    return FileSystemWrapper::LookUpMoveFileEx();
  }
  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    move_ex_flags.push_back(flags);
    return FileSystemWrapper::MoveFileEx(from, to, flags);
  }
  bool MoveFile(const std::string& from, const std::string& to) override {
    ++moves;
    return FileSystemWrapper::MoveFile(from, to);
  }

  // The sizes asked of each system read and write, in order.
  std::vector<uint32_t> reads;
  std::vector<uint32_t> writes;
  // Calls of SetFilePointer, asking or moving.
  int pointer_moves = 0;
  int flushes = 0;
  int move_ex_lookups = 0;
  // The flags of each MoveFileEx call.
  std::vector<uint32_t> move_ex_flags;
  int moves = 0;
};

}  // namespace framework_testing
