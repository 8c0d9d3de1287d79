/*
 * Swaps bytes in place; the form is tested after its swap, which leaves FF FF as it was.
 */
#include "strings/messages/str_conversion.h"

#include <utility>

namespace strings {

void StrConversion(char* data, int32_t size) {
  if (size < 2) return;
  std::swap(data[0], data[1]);
  bool plain_list = static_cast<unsigned char>(data[0]) == 0xFF &&
                    static_cast<unsigned char>(data[1]) == 0xFF;
  if (plain_list && size >= 4) std::swap(data[2], data[3]);
}

}  // namespace strings
