// A table of texts in twenty columns, one per language: column c holds the
// messages of LanguageCode c + 1 as a list of entries numbered from 1.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "strings/messages/language.h"

namespace strings {

class StringTable {
 public:
  // The text of entry |p| of column |col|; null when the column does not
  // exist or |p| is below 1 or beyond the column's count. The pointer stays
  // valid until the table changes.
  const std::string* GetText(int p, int col) const;

  // Replaces the text of entry |p| (1 to count) of column |col|, or appends
  // a new entry without comment when |p| is count + 1; otherwise nothing.
  void SetText(int p, int col, const std::string& text);

  // The number of entries of column |col|; 0 for a column that does not
  // exist.
  int Count(int col) const;

 private:
  struct Entry {
    std::string text;
    std::optional<std::string> comment;  // stored, read by nobody
  };
  using Column = std::vector<Entry>;

  const Column* ColumnAt(int col) const;

  std::array<Column, kLanguageCount> columns_;
};

}  // namespace strings
