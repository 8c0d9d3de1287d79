// The operations that fill a string table entry by entry.
#include <algorithm>

#include "strings/messages/string_table.h"

namespace strings {

std::vector<StringTable::Entry>* StringTable::MutableEntriesOf(int col) {
  if (col < 0 || col >= kLanguageCount) return nullptr;
  Column& column = columns_[static_cast<size_t>(col)];
  if (column.entries == nullptr) {
    column.entries = std::make_shared<std::vector<Entry>>();
  } else if (column.entries.use_count() > 1) {
    // Copies offsets only; both columns go on using the same records.
    column.entries = std::make_shared<std::vector<Entry>>(*column.entries);
  }
  // Must come after the copy above: clearing comments in entries still shared would remove them
  // from column 0 too.
  if (column.without_comments) {
    for (Entry& entry : *column.entries) entry.comment = kNone;
    column.without_comments = false;
  }
  return column.entries.get();
}

void StringTable::InsertText(int p, int col, std::string_view text) {
  if (col < 0 || col >= kLanguageCount) return;
  // With two entries, position 9 becomes 3 and position 0 becomes 1, so the iterator below stays
  // within begin to end.
  const int position = std::clamp(p, 1, Count(col) + 1);
  std::vector<Entry>& entries = *MutableEntriesOf(col);
  entries.insert(entries.begin() + (position - 1), Entry{Store(text), kNone});
}

void StringTable::SetComment(int p, int col,
                             std::optional<std::string_view> comment) {
  // Count is 0 for a column that does not exist, so this also keeps MutableEntriesOf from giving
  // null below.
  if (p < 1 || p > Count(col)) return;
  (*MutableEntriesOf(col))[static_cast<size_t>(p) - 1].comment =
      comment ? Store(*comment) : kNone;
}

std::optional<std::string_view> StringTable::GetComment(int p, int col) const {
  // The count is tested first, since it rules out a bad |col| before columns_ is indexed.
  if (p < 1 || p > Count(col) ||
      columns_[static_cast<size_t>(col)].without_comments) {
    return std::nullopt;
  }
  const uint32_t comment =
      (*EntriesOf(col))[static_cast<size_t>(p) - 1].comment;
  if (comment == kNone) return std::nullopt;
  return Record(comment);
}

}  // namespace strings
