// The operations that fill a string table.
#include <algorithm>

#include "strings/messages/string_table.h"

namespace strings {

namespace {

bool IsColumn(int32_t col) { return col >= 0 && col < StringTable::kColumns; }

}  // namespace

int32_t StringTable::Count(int32_t col) const {
  return IsColumn(col) ? static_cast<int32_t>(columns_[col].size()) : 0;
}

std::optional<std::string> StringTable::GetComment(int32_t p,
                                                   int32_t col) const {
  if (!IsColumn(col) || p < 1 || p > Count(col)) return std::nullopt;
  return columns_[col][p - 1].comment;
}

void StringTable::SetText(int32_t p, int32_t col, const char* text) {
  if (!IsColumn(col)) return;
  std::vector<Entry>& column = columns_[col];
  std::string copy = text != nullptr ? text : "";
  if (p >= 1 && p <= Count(col)) {
    column[p - 1].text = std::move(copy);
  } else if (p == Count(col) + 1) {
    column.push_back(Entry{std::move(copy), std::nullopt});
  }
}

void StringTable::InsertText(int32_t p, int32_t col, const char* text) {
  if (!IsColumn(col)) return;
  std::vector<Entry>& column = columns_[col];
  p = std::clamp(p, 1, Count(col) + 1);
  column.insert(column.begin() + (p - 1),
                Entry{text != nullptr ? text : "", std::nullopt});
}

void StringTable::SetComment(int32_t p, int32_t col, const char* comment) {
  if (!IsColumn(col) || p < 1 || p > Count(col)) return;
  std::optional<std::string>& stored = columns_[col][p - 1].comment;
  if (comment != nullptr) {
    stored = comment;
  } else {
    stored.reset();
  }
}

}  // namespace strings
