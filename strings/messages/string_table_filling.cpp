// The operations that fill a string table entry by entry.
#include <algorithm>

#include "strings/messages/string_table.h"

namespace strings {

StringTable::Column* StringTable::MutableColumnAt(int col) {
  return const_cast<Column*>(ColumnAt(col));
}

void StringTable::InsertText(int p, int col, const std::string& text) {
  Column* column = MutableColumnAt(col);
  if (column == nullptr) return;
  const int position = std::clamp(p, 1, Count(col) + 1);
  column->insert(column->begin() + (position - 1), Entry{text, std::nullopt});
}

void StringTable::SetComment(int p, int col,
                             std::optional<std::string> comment) {
  if (p < 1 || p > Count(col)) return;
  (*MutableColumnAt(col))[static_cast<size_t>(p) - 1].comment =
      std::move(comment);
}

const std::string* StringTable::GetComment(int p, int col) const {
  if (p < 1 || p > Count(col)) return nullptr;
  const std::optional<std::string>& comment =
      (*ColumnAt(col))[static_cast<size_t>(p) - 1].comment;
  return comment ? &*comment : nullptr;
}

}  // namespace strings
