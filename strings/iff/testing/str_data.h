// Encodes the data of STR# resources in each of their forms, for tests and
// for building sample files. Little-endian unless asked otherwise; such data
// is stored with the flag 0x0010.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace iff_testing {

struct LanguageEntry {
  uint8_t language;  // 1 to 20, or 0 for the load column
  std::string text;
  std::string comment;
};

// Form -1: a count and NUL-terminated texts.
std::string StrList(const std::vector<std::string>& texts,
                    bool big_endian = false);
// Form -2: a count and pairs of text and comment.
std::string StrListWithComments(
    const std::vector<std::pair<std::string, std::string>>& texts,
    bool big_endian = false);
// Form -3: a count and entries of language byte, text and comment.
std::string StrLanguages(const std::vector<LanguageEntry>& entries,
                         bool big_endian = false);
// Counted texts: the count as the first field, then each text after a
// length byte (texts longer than 255 bytes are cut).
std::string StrCounted(const std::vector<std::string>& texts,
                       bool big_endian = false);

}  // namespace iff_testing
