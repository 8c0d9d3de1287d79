// The framework's byte-string interface. The text is plain bytes (ANSI code
// page text, NUL bytes allowed); nothing here interprets characters.
#pragma once

#include <cstdint>

#include "framework/igz_unknown.h"

// Checks printf-style arguments by the C99 rules. GCC calls them gnu_printf
// on every target (its plain printf means Microsoft's rules on MinGW);
// clang knows only printf.
#if defined(__clang__)
#define RZ_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#else
#define RZ_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(gnu_printf, format_index, first_argument)))
#endif

class cIGZString : public cIGZUnknown {
 public:
  static constexpr uint32_t kInterfaceId = 0x089B7DC8;
  // What the find operations return when there is no occurrence.
  static constexpr uint32_t kNotFound = 0xFFFFFFFF;

  // The contents become the |count| bytes at |chars|.
  virtual void AssignChars(const char* chars, uint32_t count) = 0;
  // The contents become |text| up to its NUL; null changes nothing.
  virtual void AssignCString(const char* text) = 0;
  // The contents followed by a NUL.
  virtual const char* CStr() const = 0;
  // The same pointer as CStr().
  virtual const char* Chars() const = 0;
  // The number of bytes held, the terminating NUL not counted.
  virtual uint32_t Length() const = 0;
  // Byte-exact comparison over the full length.
  virtual bool Equals(const cIGZString& other) const = 0;
  virtual void Assign(const cIGZString& other) = 0;
  // Cuts the contents to |length| bytes or extends them with NUL bytes.
  virtual void Resize(uint32_t length) = 0;
  virtual cIGZString& AppendChars(const char* chars, uint32_t count) = 0;
  // Inserts before the byte at |position|; the length appends. A position
  // past the length throws std::out_of_range.
  virtual cIGZString& InsertChars(uint32_t position, const char* chars,
                                  uint32_t count) = 0;
  // Replaces the |count| bytes at |position| (cut to the end) by |text|. A
  // position past the length throws std::out_of_range.
  virtual cIGZString& ReplaceWithCString(uint32_t position, const char* text,
                                         uint32_t count) = 0;
  // Removes the |count| bytes at |position| (cut to the end). A position
  // past the length throws std::out_of_range.
  virtual cIGZString& EraseChars(uint32_t position, uint32_t count) = 0;
  // The first occurrence of |text| at or after |start|, or kNotFound. An
  // empty text is found at |start| only when |start| is below the length.
  virtual uint32_t FindCString(const char* text, uint32_t start) const = 0;
  // The last occurrence of |text| that begins at or before |start|, or
  // kNotFound. An empty text is found at the smaller of |start| and the
  // length.
  virtual uint32_t FindLastCString(const char* text, uint32_t start) const = 0;
  // The contents become the printf-style output of |format|; "ll" and "I64"
  // both mark 64-bit integers. Output longer than 32,768 bytes leaves the
  // contents empty.
  virtual cIGZString& Format(const char* format, ...)
      RZ_PRINTF_FORMAT(2, 3) = 0;

 protected:
  ~cIGZString() = default;
};
