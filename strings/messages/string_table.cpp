#include "strings/messages/string_table.h"

namespace strings {

const StringTable::Column* StringTable::ColumnAt(int col) const {
  if (col < 0 || col >= kLanguageCount) return nullptr;
  return &columns_[static_cast<size_t>(col)];
}

const std::string* StringTable::GetText(int p, int col) const {
  const Column* column = ColumnAt(col);
  if (column == nullptr || p < 1 || static_cast<size_t>(p) > column->size())
    return nullptr;
  return &(*column)[static_cast<size_t>(p) - 1].text;
}

void StringTable::SetText(int p, int col, const std::string& text) {
  if (ColumnAt(col) == nullptr || p < 1) return;
  Column& column = columns_[static_cast<size_t>(col)];
  const size_t position = static_cast<size_t>(p);
  if (position <= column.size())
    column[position - 1].text = text;
  else if (position == column.size() + 1)
    column.push_back(Entry{text, std::nullopt});
}

int StringTable::Count(int col) const {
  const Column* column = ColumnAt(col);
  return column == nullptr ? 0 : static_cast<int>(column->size());
}

}  // namespace strings
