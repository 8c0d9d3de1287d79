/*
 * Moves fields between caller variables and a byte buffer, with one position shared by reading,
 * writing and measuring. Integer fields pass through StreamFields and texts through StreamText;
 * both ask Fits before touching the buffer. The first refusal sets failed_, which then makes Fits
 * refuse everything after it.
 */
#include "strings/field_stream.h"

#include <algorithm>
#include <cstring>

namespace strings {

FieldStream::FieldStream()
    : buffer_(nullptr), capacity_(0), mode_(modeMeasure), swap_(0) {}

FieldStream::FieldStream(Mode mode, char* buffer, int32_t capacity, bool swap)
    : buffer_(buffer), capacity_(capacity), mode_(mode), swap_(swap ? 1 : 0) {}

int32_t FieldStream::Remaining() const {
  if (mode_ == modeMeasure || position_ >= capacity_) return 0;
  return capacity_ - position_;
}

bool FieldStream::Fits(int32_t size) {
  // Subtracting from the capacity avoids the overflow that adding size to the position could
  // cause. At position 4 of 6, a 4-byte field finds 2 bytes left and fails.
  if (failed_ || position_ > capacity_ || size > capacity_ - position_) {
    failed_ = true;
    return false;
  }
  return true;
}

void FieldStream::StreamFields(void* values, int32_t count, int32_t width) {
  char* value = static_cast<char*>(values);
  for (int32_t i = 0; i < count; ++i, value += width) {
    if (mode_ != modeMeasure) {
      if (!Fits(width)) {
        if (mode_ == modeRead) std::memset(value, 0, width);
      } else if (mode_ == modeRead) {
        std::memcpy(value, buffer_ + position_, width);
        if (swap_) std::reverse(value, value + width);
      } else {
        // Reversal happens in the buffer, so the caller's value keeps its machine order.
        char* field = buffer_ + position_;
        std::memcpy(field, value, width);
        if (swap_) std::reverse(field, field + width);
      }
    }
    position_ += width;
  }
}

void FieldStream::StreamInt32(int32_t* values, int32_t count) {
  StreamFields(values, count, 4);
}
void FieldStream::StreamInt32(uint32_t* values, int32_t count) {
  StreamFields(values, count, 4);
}
void FieldStream::StreamInt16(int16_t* values, int32_t count) {
  StreamFields(values, count, 2);
}
void FieldStream::StreamInt16(uint16_t* values, int32_t count) {
  StreamFields(values, count, 2);
}

void FieldStream::StreamText(BoundedString* string) {
  if (mode_ == modeRead) {
    const void* nul = nullptr;
    if (Fits(1)) {
      nul = std::memchr(buffer_ + position_, '\0', capacity_ - position_);
    }
    int32_t length =
        nul ? static_cast<int32_t>(static_cast<const char*>(nul) -
                                   (buffer_ + position_))
            : 0;
    // A length equal to the capacity leaves no room for the NUL, and Assign would cut the text
    // silently.
    if (nul == nullptr || length >= string->Capacity()) {
      failed_ = true;
      string->Clear();
    } else {
      string->Assign(buffer_ + position_);
    }
  } else if (mode_ == modeWrite && Fits(string->Length() + 1)) {
    std::memcpy(buffer_ + position_, string->Text(), string->Length() + 1);
  }
  // The string now holds what was read, so its length gives the stored size; after a failed read
  // it is empty and counts as one byte.
  position_ += string->Length() + 1;
  if (position_ % 2 != 0) {
    // The pad byte means nothing; it is written as 0 so that equal records
    // give equal bytes.
    if (mode_ == modeWrite && !failed_ && position_ < capacity_) {
      buffer_[position_] = '\0';
    }
    ++position_;
  }
}

}  // namespace strings
