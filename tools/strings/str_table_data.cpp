/*
 * Turns message sets into STR# data and back. The data starts with two 16-bit fields, the form and
 * the number of texts, followed by zero-terminated strings. Encoding writes those bytes itself,
 * while decoding leaves the parsing to ReadStrForms and copies the result out column by column.
 * The two predicates look at the form field alone.
 */
#include "tools/strings/str_table_data.h"

#include <optional>
#include <string_view>

#include "strings/messages/str_forms.h"
#include "strings/messages/string_table.h"

namespace strings_tool {

namespace {

// The largest value of the signed 16-bit count field.
constexpr int32_t kMostEntries = 32767;

// Low byte first, whatever the host's order: -3 becomes FD FF.
void PutInt16(int16_t value, std::string* out) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The terminator is written even for an empty text, so an empty comment still takes its one byte
// and the strings after it stay in step.
void PutText(const std::string& text, std::string* out) {
  *out += text;
  out->push_back('\0');
}

// The first 16-bit field, which selects the form; -4 (no texts) when the
// data is too short to hold it.
int16_t FormField(const std::string& data) {
  // -4 lies below every form that the predicates accept, so both are false for such data.
  if (data.size() < 2) return -4;
  return static_cast<int16_t>(static_cast<uint8_t>(data[0]) |
                              static_cast<uint8_t>(data[1]) << 8);
}

}  // namespace

bool EncodeStrTable(const MessageSet& messages, StrForm form,
                    strings::LanguageCode language, std::string* data,
                    std::string* error) {
  // The count comes before the texts, so they are counted first, with the same choice of languages
  // as in the writing loop below; the two conditions must stay in agreement.
  size_t count = 0;
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (form == StrForm::kLanguages || code == language) {
      count += messages.languages[code].size();
    }
  }
  if (count > kMostEntries) {
    *error = std::to_string(count) + " texts; a table holds at most " +
             std::to_string(kMostEntries);
    // Returns before the data is cleared, so the caller's old content is kept.
    return false;
  }
  data->clear();
  const int16_t form_field = form == StrForm::kLanguages      ? -3
                             : form == StrForm::kWithComments ? -2
                                                              : -1;
  PutInt16(form_field, data);
  PutInt16(static_cast<int16_t>(count), data);
  // Each language's texts in a run of their own, in message order: a
  // reader numbers the texts of a run from 1.
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (form != StrForm::kLanguages && code != language) continue;
    for (const MessageEntry& entry : messages.languages[code]) {
      if (form == StrForm::kLanguages) data->push_back(static_cast<char>(code));
      PutText(entry.text, data);
      if (form != StrForm::kList) PutText(entry.comment, data);
    }
  }
  return true;
}

// Takes in -2, -1 and the counted texts, whose field is zero or more; -3 and -4 fall below.
bool HoldsOneLanguage(const std::string& data) { return FormField(data) >= -2; }

bool HoldsComments(const std::string& data) { return FormField(data) == -2; }

// The data is taken by value because the reader is given a writable pointer to it and may replace
// bytes in counted texts.
MessageSet DecodeStrTable(std::string data) {
  strings::StringTable table;
  strings::ReadStrForms(data.data(), static_cast<int32_t>(data.size()), 0,
                        table);
  MessageSet messages;
  // Columns count from 0 but language codes and message positions from 1, hence the shift by one
  // when storing.
  for (int column = 0; column < strings::kLanguageCount; ++column) {
    for (int p = 1; p <= table.Count(column); ++p) {
      const std::optional<std::string_view> comment =
          table.GetComment(p, column);
      messages.languages[column + 1].push_back(
          {std::string(*table.GetText(p, column)),
           comment ? std::string(*comment) : std::string()});
    }
  }
  return messages;
}

}  // namespace strings_tool
