// The framework's byte string: a standard byte string behind the
// cIGZString interface, with a reference count.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "framework/igz_string.h"
#include "framework/rz_unknown.h"

class cRZString2 : public cRZUnknown<cIGZString>, public std::string {
 public:
  cRZString2() = default;
  // The bytes up to the first NUL; null gives an empty string.
  explicit cRZString2(const char* text);
  // Length() bytes from Chars(), embedded NUL bytes included.
  explicit cRZString2(const cIGZString& other);
  cRZString2(const cRZString2& other);
  cRZString2& operator=(const cRZString2& other);
  ~cRZString2() override = default;

  void AssignChars(const char* chars, uint32_t count) override;
  void AssignCString(const char* text) override;
  const char* CStr() const override;
  const char* Chars() const override;
  uint32_t Length() const override;
  bool Equals(const cIGZString& other) const override;
  void Assign(const cIGZString& other) override;
  void Resize(uint32_t length) override;
  cRZString2& AppendChars(const char* chars, uint32_t count) override;
  cRZString2& InsertChars(uint32_t position, const char* chars,
                          uint32_t count) override;
  // A null text counts as an empty one.
  cRZString2& ReplaceWithCString(uint32_t position, const char* text,
                                 uint32_t count) override;
  cRZString2& EraseChars(uint32_t position, uint32_t count) override;
  // A null text counts as an empty one.
  uint32_t FindCString(const char* text, uint32_t start) const override;
  uint32_t FindLastCString(const char* text, uint32_t start) const override;
  // Formats through buffers of 1,024 bytes and then 2,048 up to 32,768;
  // the first that holds the whole output gives the contents. A null
  // format gives an empty string.
  cRZString2& Format(const char* format, ...) override
      RZ_PRINTF_FORMAT(2, 3);

 private:
  void FormatArguments(const char* format, va_list args);
};
