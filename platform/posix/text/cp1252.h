// The ANSI code page of the stand-in (Windows-1252) against UTF-16. Every
// byte has a code unit of its own (the five bytes that the code page leaves
// undefined stand for the C1 controls of the same number, as on Windows), so
// bytes survive a round trip through UTF-16 unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

char16_t Cp1252ToUtf16(uint8_t byte);
// The byte for |unit|, or false when the code page has none for it.
bool Utf16ToCp1252(char16_t unit, uint8_t* byte);

// Whole texts; a unit without a byte becomes '?', as WideCharToMultiByte
// does with its default character.
std::u16string Cp1252ToUtf16(const std::string& text);
std::string Utf16ToCp1252(const std::u16string& text);

}  // namespace platform
