// Text conversions between the ANSI code page and UTF-16 (GetACP,
// MultiByteToWideChar, WideCharToMultiByte), with Win32's semantics: a
// length of -1 takes the text up to and including its terminator; a
// capacity of 0 asks for the size needed; a failed call returns 0 and sets
// GetLastError() (kErrorInsufficientBuffer when the output does not fit).
#pragma once

#include <cstdint>

namespace platform {

uint32_t GetACP();

int MultiByteToWideChar(uint32_t code_page, uint32_t flags, const char* text,
                        int length, char16_t* wide, int capacity);

// |default_char| may be null (the code page's default character is used);
// |used_default| may be null.
int WideCharToMultiByte(uint32_t code_page, uint32_t flags,
                        const char16_t* wide, int length, char* text,
                        int capacity, const char* default_char,
                        bool* used_default);

}  // namespace platform
