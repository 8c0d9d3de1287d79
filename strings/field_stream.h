// A cursor over the fields of a record in a byte buffer. The same streaming
// code of an object reads the record (modeRead), writes it (modeWrite) or
// only measures it (modeMeasure, no buffer). With swap set, every 16-bit and
// 32-bit field is stored in the byte order opposite to the machine's.
//
// Reading and writing never go beyond the capacity: a field that would pass
// it marks the stream as failed, after which nothing more is read or written
// (fields then read as 0) while the position still advances. A record read
// by a failed stream is damaged and must not be used.
#pragma once

#include <cstdint>

#include "strings/bounded_string.h"

namespace strings {

class FieldStream {
 public:
  enum Mode : int32_t { modeRead = 0, modeWrite = 1, modeMeasure = 2 };

  // A measuring stream: no buffer.
  FieldStream();
  FieldStream(Mode mode, char* buffer, int32_t capacity, bool swap);

  Mode GetMode() const { return mode_; }
  bool IsReading() const { return mode_ == modeRead; }
  int32_t Position() const { return position_; }
  // Bytes between the position and the capacity (0 when measuring or past).
  int32_t Remaining() const;
  bool Failed() const { return failed_; }
  // Marks the record as damaged, for checks the object makes itself (for
  // example a count read that cannot fit in what remains).
  void Fail() { failed_ = true; }

  void StreamInt32(int32_t* values, int32_t count);
  void StreamInt32(uint32_t* values, int32_t count);
  void StreamInt16(int16_t* values, int32_t count);
  void StreamInt16(uint16_t* values, int32_t count);
  // One text and its NUL, then one pad byte when the position is odd. A
  // stored text without a NUL before the capacity, or too long for
  // |string|, fails the stream.
  void StreamText(BoundedString* string);

 private:
  void StreamFields(void* values, int32_t count, int32_t width);
  // True when |size| bytes at the position can be read or written now.
  bool Fits(int32_t size);

  char* buffer_;
  int32_t capacity_;
  int32_t position_ = 0;
  Mode mode_;
  uint16_t swap_;
  bool failed_ = false;
};

}  // namespace strings
