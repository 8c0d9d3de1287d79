#include <windows.h>

#include "platform/code_page.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

namespace platform {

uint32_t GetACP() { return ::GetACP(); }

int MultiByteToWideChar(uint32_t code_page, uint32_t flags, const char* text,
                        int length, char16_t* wide, int capacity) {
  return ::MultiByteToWideChar(code_page, flags, text, length,
                               reinterpret_cast<wchar_t*>(wide), capacity);
}

int WideCharToMultiByte(uint32_t code_page, uint32_t flags,
                        const char16_t* wide, int length, char* text,
                        int capacity, const char* default_char,
                        bool* used_default) {
  BOOL used = FALSE;
  const int result = ::WideCharToMultiByte(
      code_page, flags, reinterpret_cast<const wchar_t*>(wide), length, text,
      capacity, default_char, used_default != nullptr ? &used : nullptr);
  if (used_default != nullptr) *used_default = used != FALSE;
  return result;
}

}  // namespace platform
