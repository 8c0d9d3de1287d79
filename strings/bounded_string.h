// A text over a fixed buffer of a given capacity: at most capacity - 1 bytes
// and always NUL-terminated. Appending never overflows; what does not fit is
// cut off. Resource names use capacity 64, file names capacity 260.
#pragma once

#include <cstdint>

namespace strings {

class BoundedString {
 public:
  virtual uint16_t Length() const { return length_; }
  uint16_t Capacity() const { return capacity_; }
  const char* Text() const { return text_; }

  void Clear();
  // Appends from |text| (nothing when null): the whole NUL-terminated text
  // when |n| is negative, else at most |n| bytes, fewer when a NUL comes
  // first; cut so that the string stays within its capacity.
  void Append(const char* text, int32_t n);
  // Empties the string, then appends the whole text.
  void Assign(const char* text);
  void Assign(const BoundedString& other);
  // Appends the decimal form of |value|, with a minus sign when negative.
  void AppendNumber(int32_t value);

  // Byte by byte as unsigned values up to and including the first NUL:
  // negative, 0 or positive as this string sorts before, with or after.
  int CompareExact(const BoundedString& other) const;
  // Over the shorter of the two lengths, with the ASCII letters A to Z taken
  // as a to z; the first difference decides, else the difference of the
  // lengths. 0 means the same length and the same letters up to case.
  int CompareNoCase(const char* text, int32_t length) const;

 protected:
  // |buffer| holds |capacity| bytes and belongs to the derived object, which
  // calls Clear() once the buffer exists.
  BoundedString(char* buffer, uint16_t capacity)
      : text_(buffer), length_(0), capacity_(capacity) {}
  BoundedString(const BoundedString&) = delete;
  BoundedString& operator=(const BoundedString&) = delete;
  ~BoundedString() = default;

 private:
  char* text_;
  uint16_t length_;
  uint16_t capacity_;
};

// A bounded string together with its buffer.
template <uint16_t kCapacity>
class FixedString final : public BoundedString {
  static_assert(kCapacity > 0, "room for the NUL is needed");

 public:
  FixedString() : BoundedString(buffer_, kCapacity) { Clear(); }
  explicit FixedString(const char* text) : FixedString() { Assign(text); }
  FixedString(const FixedString& other) : FixedString() { Assign(other); }
  FixedString& operator=(const FixedString& other) {
    Assign(other);
    return *this;
  }

 private:
  char buffer_[kCapacity];
};

constexpr uint16_t kResourceNameCapacity = 64;
constexpr uint16_t kFileNameCapacity = 260;
using ResourceName = FixedString<kResourceNameCapacity>;
using FileName = FixedString<kFileNameCapacity>;

}  // namespace strings
