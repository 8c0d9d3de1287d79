#include "strings/messages/str_forms.h"

#include <cstring>
#include <string_view>

#include "strings/messages/language.h"
#include "strings/messages/string_table.h"

namespace strings {

namespace {

constexpr int32_t kFormList = -1;
constexpr int32_t kFormListWithComments = -2;
constexpr int32_t kFormLanguages = -3;

// A cursor over the data that never passes its end.
class Cursor {
 public:
  Cursor(char* data, int32_t size) : next_(data), end_(data + size) {}

  bool Int16(int16_t* value) {
    if (end_ - next_ < 2) return false;
    std::memcpy(value, next_, 2);
    next_ += 2;
    return true;
  }
  bool Byte(uint8_t* value) {
    if (next_ == end_) return false;
    *value = static_cast<uint8_t>(*next_++);
    return true;
  }
  // A NUL-terminated text; null when no NUL comes before the end.
  const char* Text() {
    const void* nul = std::memchr(next_, '\0', end_ - next_);
    if (nul == nullptr) return nullptr;
    const char* text = next_;
    next_ = static_cast<char*>(const_cast<void*>(nul)) + 1;
    return text;
  }
  // |length| bytes, or null when fewer are left.
  char* Bytes(int32_t length) {
    if (end_ - next_ < length) return nullptr;
    char* bytes = next_;
    next_ += length;
    return bytes;
  }

 private:
  char* next_;
  char* const end_;
};

// The text, and the same in column 0 when the load column is another.
void InsertInLoadColumn(StringTable& table, int32_t p, uint8_t lc,
                        std::string_view text) {
  table.InsertText(p, lc, text);
  if (lc != 0) table.InsertText(p, 0, text);
}

void ReadList(Cursor& data, int16_t count, uint8_t lc, bool comments,
              StringTable& table) {
  for (int32_t i = 1; i <= count; ++i) {
    const char* text = data.Text();
    if (text == nullptr) return;
    const char* comment = comments ? data.Text() : nullptr;
    if (comments && comment == nullptr) return;
    InsertInLoadColumn(table, i, lc, text);
    if (comments) {
      table.SetComment(i, lc, comment);
      if (lc != 0) table.SetComment(i, 0, comment);
    }
  }
}

void ReadCounted(Cursor& data, int16_t count, uint8_t lc, StringTable& table) {
  for (int32_t i = 1; i <= count; ++i) {
    uint8_t length = 0;
    char* bytes = data.Byte(&length) ? data.Bytes(length) : nullptr;
    if (bytes == nullptr) return;
    for (char* c = bytes; c != bytes + length; ++c) {
      if (static_cast<unsigned char>(*c) == 0xA1) *c = 'o';
      if (static_cast<unsigned char>(*c) == 0xD5) *c = '\'';
    }
    InsertInLoadColumn(table, i, lc, std::string_view(bytes, length));
  }
}

struct LanguageEntry {
  uint8_t language;
  const char* text;
  const char* comment;
};

bool NextLanguageEntry(Cursor& data, LanguageEntry* entry) {
  if (!data.Byte(&entry->language)) return false;
  entry->text = data.Text();
  entry->comment = entry->text ? data.Text() : nullptr;
  return entry->comment != nullptr;
}

// |entries| and |size|: the data after the form and the count.
void ReadLanguages(char* entries, int32_t size, int16_t count, uint8_t lc,
                   StringTable& table) {
  Cursor data(entries, size);
  LanguageEntry entry;
  int32_t previous_column = -1;
  int32_t position = 0;
  for (int32_t i = 0; i < count && NextLanguageEntry(data, &entry); ++i) {
    // A language that the table has no column for is skipped whole, and
    // does not disturb the numbering of the others.
    if (entry.language > kLanguageCount) continue;
    int32_t column = entry.language == 0 ? lc : entry.language - 1;
    position = column == previous_column ? position + 1 : 1;
    previous_column = column;
    table.InsertText(position, column, entry.text);
    table.SetComment(position, column, entry.comment);
  }
  if (table.Count(lc) != 0 || count <= 0) return;
  // The load column has nothing of its own: it takes the first language.
  Cursor again(entries, size);
  int32_t k = 0;
  for (int32_t i = 0; i < count && NextLanguageEntry(again, &entry); ++i) {
    if (entry.language != 1) continue;
    ++k;
    table.InsertText(k, lc, entry.text);
    table.SetComment(k, lc, entry.comment);
  }
}

}  // namespace

void ReadStrForms(char* data, int32_t size, uint8_t load_column,
                  StringTable& table) {
  Cursor cursor(data, size);
  int16_t form = 0;
  if (!cursor.Int16(&form)) return;
  if (form >= 0) {
    ReadCounted(cursor, form, load_column, table);
    return;
  }
  int16_t count = 0;
  if (!cursor.Int16(&count)) return;
  switch (form) {
    case kFormList:
      ReadList(cursor, count, load_column, false, table);
      break;
    case kFormListWithComments:
      ReadList(cursor, count, load_column, true, table);
      break;
    case kFormLanguages:
      ReadLanguages(data + 4, size - 4, count, load_column, table);
      break;
    default:
      break;  // no texts
  }
}

}  // namespace strings
