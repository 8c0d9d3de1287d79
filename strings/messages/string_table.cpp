/*
 * Keeps texts as length-prefixed records in one growing buffer and looks them up by offset. Store
 * appends a record and gives its offset, a column entry keeps that offset, and Record turns it
 * back into a view. Replacing a text changes only the entry; the old record stays in the buffer.
 */
#include "strings/messages/string_table.h"

#include <stdexcept>

namespace strings {

uint32_t StringTable::Store(std::string_view bytes) {
  // Only the latest record is compared, which is enough for a text inserted in the load column and
  // then at once in column 0.
  if (last_record_ != kNone && Record(last_record_) == bytes) {
    return last_record_;
  }
  // Bytes of the table itself (a text stored again elsewhere) would move
  // while the buffer grows.
  std::string own;
  if (bytes.data() >= records_.data() &&
      bytes.data() < records_.data() + records_.size()) {
    own = bytes;
    bytes = own;
  }
  // Offsets are 32 bits; kNone is never one.
  if (records_.size() + bytes.size() + 5 >= kNone) {
    throw std::length_error("string table");
  }
  const uint32_t offset = static_cast<uint32_t>(records_.size());
  size_t length = bytes.size();
  // A length of 300 is written as AC 02: the low seven bits, 44, with the top bit set, then 300 >>
  // 7 = 2.
  for (; length >= 0x80; length >>= 7) {
    records_.push_back(static_cast<char>((length & 0x7F) | 0x80));
  }
  records_.push_back(static_cast<char>(length));
  records_.append(bytes);
  last_record_ = offset;
  return offset;
}

std::string_view StringTable::Record(uint32_t offset) const {
  size_t at = offset;
  size_t length = 0;
  // Undoes the encoding of Store: AC 02 gives 44 + (2 << 7) = 300, and the bytes follow at once.
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = static_cast<unsigned char>(records_[at++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(records_.data() + at, length);
}

const std::vector<StringTable::Entry>* StringTable::EntriesOf(int col) const {
  if (col < 0 || col >= kLanguageCount) return nullptr;
  return columns_[static_cast<size_t>(col)].entries.get();
}

std::optional<std::string_view> StringTable::GetText(int p, int col) const {
  const std::vector<Entry>* entries = EntriesOf(col);
  if (entries == nullptr || p < 1 || static_cast<size_t>(p) > entries->size())
    return std::nullopt;
  return Record((*entries)[static_cast<size_t>(p) - 1].text);
}

void StringTable::SetText(int p, int col, std::string_view text) {
  if (col < 0 || col >= kLanguageCount || p < 1 || p > Count(col) + 1) return;
  std::vector<Entry>& entries = *MutableEntriesOf(col);
  const size_t position = static_cast<size_t>(p);
  if (position <= entries.size())
    entries[position - 1].text = Store(text);
  else
    entries.push_back(Entry{Store(text), kNone});
}

int StringTable::Count(int col) const {
  const std::vector<Entry>* entries = EntriesOf(col);
  return entries == nullptr ? 0 : static_cast<int>(entries->size());
}

}  // namespace strings
