// A table of texts in twenty columns, one per language: column c holds the
// messages of LanguageCode c + 1 as a list of entries numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "strings/iff/resource_file.h"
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

  // Puts a new entry with |text| and no comment at position |p| of column
  // |col| (below 1 taken as 1, beyond count + 1 as count + 1); the entries
  // from there on move one position down.
  void InsertText(int p, int col, const std::string& text);
  // Replaces the comment of entry |p| (1 to count); none removes it.
  void SetComment(int p, int col, std::optional<std::string> comment);
  // The comment of entry |p|; null when it has none or does not exist.
  const std::string* GetComment(int p, int col) const;

  // Names the resource that LoadStringTable reads, and takes the column of
  // the language current now as the load column. The file is used only
  // while loading.
  void SetUp(ResourceFile* file, uint32_t type, int16_t id);
  // Empties the table and fills it from its resource, every column without
  // texts of its own taking copies of column 0: 0; -1 when there is no open
  // source file; the file's last result when the resource does not load.
  int LoadStringTable();

 private:
  struct Entry {
    std::string text;
    std::optional<std::string> comment;  // stored, read by nobody
  };
  using Column = std::vector<Entry>;

  const Column* ColumnAt(int col) const;
  Column* MutableColumnAt(int col);

  std::array<Column, kLanguageCount> columns_;
  ResourceFile* source_file_ = nullptr;
  uint32_t source_type_ = 0;
  int16_t source_id_ = 0;
  uint8_t load_column_ = 0;
};

}  // namespace strings
