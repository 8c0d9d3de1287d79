/*
 * Builds string data by appending to a byte string. Three of the forms open with a negative form
 * number and a count, both written by Start; StrCounted opens with the count alone.
 */
#include "strings/iff/testing/str_data.h"

namespace iff_testing {

namespace {

// Writes the low 16 bits, so a count must fit in them. Form -3 is 0xFFFD: fd ff in little-endian
// order, ff fd in big-endian.
void Put16(std::string* out, int32_t value, bool big_endian) {
  char low = static_cast<char>(value & 0xFF);
  char high = static_cast<char>(value >> 8 & 0xFF);
  out->push_back(big_endian ? high : low);
  out->push_back(big_endian ? low : high);
}

// The NUL is the sole mark of the end, so a text must not hold one itself.
void PutText(std::string* out, const std::string& text) {
  *out += text;
  out->push_back('\0');
}

std::string Start(int32_t form, size_t count, bool big_endian) {
  std::string data;
  Put16(&data, form, big_endian);
  Put16(&data, static_cast<int32_t>(count), big_endian);
  return data;
}

}  // namespace

std::string StrList(const std::vector<std::string>& texts, bool big_endian) {
  std::string data = Start(-1, texts.size(), big_endian);
  for (const std::string& text : texts) PutText(&data, text);
  return data;
}

std::string StrListWithComments(
    const std::vector<std::pair<std::string, std::string>>& texts,
    bool big_endian) {
  std::string data = Start(-2, texts.size(), big_endian);
  for (const auto& [text, comment] : texts) {
    PutText(&data, text);
    PutText(&data, comment);
  }
  return data;
}

std::string StrLanguages(const std::vector<LanguageEntry>& entries,
                         bool big_endian) {
  std::string data = Start(-3, entries.size(), big_endian);
  for (const LanguageEntry& entry : entries) {
    // The language is a single byte, so the byte order does not affect it.
    data.push_back(static_cast<char>(entry.language));
    PutText(&data, entry.text);
    PutText(&data, entry.comment);
  }
  return data;
}

std::string StrCounted(const std::vector<std::string>& texts,
                       bool big_endian) {
  std::string data;
  Put16(&data, static_cast<int32_t>(texts.size()), big_endian);
  for (const std::string& text : texts) {
    // The length has to fit in one byte: a text of 300 bytes is written as ff and its first 255
    // bytes. No NUL follows.
    std::string cut = text.substr(0, 255);
    data.push_back(static_cast<char>(cut.size()));
    data += cut;
  }
  return data;
}

}  // namespace iff_testing
