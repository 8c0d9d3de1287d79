// The framework's file interface: one object names one file by path, opens
// it, and reads, writes and seeks with 32-bit positions. Operations that
// need an open file fail quietly on a closed one: false, or kInvalid for
// positions and lengths. The whole-file operations, the path and the buffer
// sizes work in both states.
#pragma once

#include <cstdint>

#include "framework/igz_string.h"
#include "framework/igz_unknown.h"

class cIGZFile : public cIGZUnknown {
 public:
  static constexpr uint32_t kInterfaceId = 0xE0203645;
  // A position or length that could not be had: closed or failed.
  static constexpr uint32_t kInvalid = 0xFFFFFFFF;

  // Access bits (combine).
  static constexpr uint32_t accessRead = 1;
  static constexpr uint32_t accessWrite = 2;
  // Share bits (combine).
  static constexpr uint32_t shareRead = 1;
  static constexpr uint32_t shareWrite = 2;
  // Creation modes.
  static constexpr uint32_t createNew = 0;
  static constexpr uint32_t createAlways = 1;
  static constexpr uint32_t openExisting = 2;
  static constexpr uint32_t openAlways = 3;
  static constexpr uint32_t truncateExisting = 4;

  // Seek origins.
  static constexpr uint32_t seekFromStart = 0;
  static constexpr uint32_t seekFromCurrent = 1;
  static constexpr uint32_t seekFromEnd = 2;

  // Opens the file at the path (the target, for a shortcut that can be
  // resolved). On an open object: true, and nothing changes.
  virtual bool Open(uint32_t access, uint32_t creation, uint32_t share) = 0;
  virtual bool IsOpen() const = 0;
  // Writes out pending bytes and closes. False when not open, and when
  // pending bytes could not be written (the object is closed all the same).
  virtual bool Close() = 0;
  // Where the next read or write applies.
  virtual uint32_t GetPosition() const = 0;
  // The file's size, or the position when pending bytes reach past it.
  virtual uint32_t GetLength() = 0;
  // Cuts or extends the file to |length| and moves the position there.
  virtual bool SetLength(uint32_t length) = 0;
  virtual uint32_t SeekToStart() = 0;
  virtual uint32_t SeekToEnd() = 0;
  virtual uint32_t SeekBy(int32_t distance) = 0;
  virtual uint32_t SeekTo(uint32_t position) = 0;
  // Moves by |distance| from the origin; returns the new position. Another
  // origin returns the position without moving.
  virtual uint32_t Seek(int32_t distance, uint32_t origin) = 0;
  // True only when all |count| bytes were read.
  virtual bool ReadExactly(void* destination, uint32_t count) = 0;
  // Reads up to |count| bytes; |count| becomes the bytes delivered. At the
  // end of the file: true with 0 bytes.
  virtual bool Read(void* destination, uint32_t& count) = 0;
  virtual bool WriteExactly(const void* source, uint32_t count) = 0;
  virtual bool Write(const void* source, uint32_t& count) = 0;
  // Writes out pending bytes and has the system commit them. False when
  // pending bytes could not be written: they are dropped.
  virtual bool Flush() = 0;
  // Closes when open, then deletes the file.
  virtual bool Remove() = 0;
  // Closes when open and moves the file; the path becomes |new_path| even
  // when the move fails.
  virtual bool MoveTo(const cIGZString& new_path) = 0;
  virtual bool Exists() = 0;
  // Copies the file at |source|'s path to this path; open states stay.
  virtual bool CopyFromFile(cIGZFile& source, bool overwrite) = 0;
  virtual bool CopyFromPath(const cIGZString& source_path, bool overwrite) = 0;
  virtual const cIGZString& GetPath() const = 0;
  virtual void GetPathInto(cIGZString& out) const = 0;
  virtual const char* GetPathChars() const = 0;
  // Null leaves the path as it is. Neither setter reopens anything.
  virtual void SetPathChars(const char* path) = 0;
  virtual void SetPath(const cIGZString& path) = 0;
  // The modes of the open; false (outs untouched) when closed.
  virtual bool GetOpenModes(uint32_t& access, uint32_t& creation,
                            uint32_t& share) const = 0;
  virtual void GetBufferSizes(uint32_t& read_size,
                              uint32_t& write_size) const = 0;
  // Sizes of the read-ahead and write-behind buffers; 0 goes straight to
  // the system. Sizes are made even, at least 4 and at most 2,048,000
  // (0xFFFFFFFF counts as 0). Always true.
  virtual bool SetBufferSizes(uint32_t read_size, uint32_t write_size) = 0;

 protected:
  ~cIGZFile() = default;
};
