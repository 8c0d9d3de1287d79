// The framework's file over the platform's file calls, with an optional
// read-ahead buffer and an optional write-behind buffer.
//
// Two positions are kept: the logical one, where the caller's next read or
// write applies, and the physical one, where the system's file pointer is.
// They differ only while buffered bytes are in play. While bytes are
// pending they form one run from the write window's start to the logical
// position, and the physical position is the write window's start. Pending
// bytes and a non-empty read window never exist at the same time. The read
// window survives seeks: a read that lands inside it costs no system call.
// After a failed system read, write or seek the object takes the system's
// file pointer as its physical position, and continues from there.
// Positions and lengths are 32-bit: the file calls are made without their
// high words, so a file of 4 GiB or more is seen through the low 32 bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/igz_file.h"
#include "framework/rz_string2.h"
#include "framework/rz_unknown.h"
#include "platform/win32_values.h"

class cRZFile2 : public cRZUnknown<cIGZFile> {
 public:
  // Buffer sizes are made even and kept within these bounds.
  static constexpr uint32_t kSmallestBuffer = 4;
  static constexpr uint32_t kLargestBuffer = 2048000;

  // A null path gives an empty one.
  explicit cRZFile2(const char* path);
  explicit cRZFile2(const cIGZString& path);
  cRZFile2(const cRZFile2&) = delete;
  cRZFile2& operator=(const cRZFile2&) = delete;
  // Closes the file when open, writing out pending bytes.
  ~cRZFile2() override;

  bool Open(uint32_t access, uint32_t creation, uint32_t share) override;
  bool IsOpen() const override;
  bool Close() override;
  uint32_t GetPosition() const override;
  uint32_t GetLength() override;
  bool SetLength(uint32_t length) override;
  uint32_t SeekToStart() override;
  uint32_t SeekToEnd() override;
  uint32_t SeekBy(int32_t distance) override;
  uint32_t SeekTo(uint32_t position) override;
  uint32_t Seek(int32_t distance, uint32_t origin) override;
  bool ReadExactly(void* destination, uint32_t count) override;
  bool Read(void* destination, uint32_t& count) override;
  bool WriteExactly(const void* source, uint32_t count) override;
  bool Write(const void* source, uint32_t& count) override;
  bool Flush() override;
  bool Remove() override;
  bool MoveTo(const cIGZString& new_path) override;
  bool Exists() override;
  bool CopyFromFile(cIGZFile& source, bool overwrite) override;
  bool CopyFromPath(const cIGZString& source_path, bool overwrite) override;
  const cIGZString& GetPath() const override;
  void GetPathInto(cIGZString& out) const override;
  const char* GetPathChars() const override;
  void SetPathChars(const char* path) override;
  void SetPath(const cIGZString& path) override;
  bool GetOpenModes(uint32_t& access, uint32_t& creation,
                    uint32_t& share) const override;
  void GetBufferSizes(uint32_t& read_size, uint32_t& write_size) const override;
  bool SetBufferSizes(uint32_t read_size, uint32_t write_size) override;

 private:
  enum class WriteOutcome { kNothingPending, kWritten, kDropped };

  // The system's current file pointer.
  uint32_t SystemPosition() const;
  // The bytes of the read window from the logical position on.
  uint32_t AvailableInReadWindow() const {
    const uint32_t offset =
        logical_position_ - static_cast<uint32_t>(read_window_start_);
    return offset < read_window_length_ ? read_window_length_ - offset : 0;
  }
  // Delivers |count| bytes of the read window (at least 1, no more than
  // there are) from the logical position on, and advances past them.
  void TakeFromReadWindow(uint8_t* destination, uint32_t count) {
    std::memcpy(destination,
                read_storage_.data() + (logical_position_ -
                                        static_cast<uint32_t>(read_window_start_)),
                count);
    logical_position_ += count;
  }
  // Appends |count| bytes (at least 1, no more than there is room for) to
  // the pending ones.
  void AppendPending(const uint8_t* source, uint32_t count) {
    std::memcpy(write_storage_.data() + pending_, source, count);
    pending_ += count;
  }
  // Read and Write beyond what the buffers alone can serve.
  bool ReadFromFile(void* destination, uint32_t& count);
  bool WriteToFile(const void* source, uint32_t& count);
  // Appends to the write buffer, writing it out each time it fills; stops
  // at the first write-out that fails. The logical position is the
  // caller's to advance.
  bool WriteBehind(const void* source, uint32_t count);
  // Hands the pending bytes to the system. On failure they are dropped and
  // the system's file pointer is taken.
  WriteOutcome WriteOut();

  cRZString2 path_;
  bool open_ = false;
  platform::Handle handle_ = platform::kInvalidHandle;
  uint32_t access_ = 0;
  uint32_t creation_ = 0;
  uint32_t share_ = 0;
  uint32_t logical_position_ = 0;
  uint32_t physical_position_ = 0;
  uint32_t read_size_ = 0;
  std::vector<uint8_t> read_storage_;
  int32_t read_window_start_ = 0;
  uint32_t read_window_length_ = 0;
  uint32_t write_size_ = 0;
  std::vector<uint8_t> write_storage_;
  uint32_t write_window_start_ = 0;
  uint32_t pending_ = 0;
};
