// A table of texts in twenty columns, one per language: column c holds the
// messages of LanguageCode c + 1 as a list of entries numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/iff/resource_file.h"
#include "strings/messages/language.h"

namespace strings {

class StringTable {
 public:
  // The text of entry |p| of column |col|; none when the column does not
  // exist or |p| is below 1 or beyond the column's count. The view stays
  // valid until the table changes.
  std::optional<std::string_view> GetText(int p, int col) const;

  // Replaces the text of entry |p| (1 to count) of column |col|, or appends
  // a new entry without comment when |p| is count + 1; otherwise nothing.
  void SetText(int p, int col, std::string_view text);

  // The number of entries of column |col|; 0 for a column that does not
  // exist.
  int Count(int col) const;

  // Puts a new entry with |text| and no comment at position |p| of column
  // |col| (below 1 taken as 1, beyond count + 1 as count + 1); the entries
  // from there on move one position down.
  void InsertText(int p, int col, std::string_view text);
  // Replaces the comment of entry |p| (1 to count); none removes it.
  void SetComment(int p, int col, std::optional<std::string_view> comment);
  // The comment of entry |p|; none when it has none or does not exist.
  std::optional<std::string_view> GetComment(int p, int col) const;

  // Names the resource that LoadStringTable reads, and takes the column of
  // the language current now as the load column. The file is used only
  // while loading.
  void SetUp(ResourceFile* file, uint32_t type, int16_t id);
  // Empties the table and fills it from its resource, every column without
  // texts of its own showing the texts of column 0: 0; -1 when there is no
  // open source file; the file's last result when the resource does not
  // load.
  int LoadStringTable();

 private:
  // Texts and comments are records in one buffer, each its length (7 bits
  // a byte, lowest first, the top bit set on every byte but the last) and
  // its bytes; an entry holds the offsets of its records. A table holds
  // little more than its texts, and a record is written once when the same
  // text is stored twice in a row (in the load column and in column 0).
  struct Entry {
    uint32_t text;
    uint32_t comment;  // kNone when the entry has none
  };
  static constexpr uint32_t kNone = 0xFFFFFFFF;  // no record
  // A column's entries are shared with the columns that show the same
  // texts, and copied when one of them changes. A column that shows
  // another's texts has no comments of its own.
  struct Column {
    std::shared_ptr<std::vector<Entry>> entries;
    bool without_comments = false;
  };

  const std::vector<Entry>* EntriesOf(int col) const;
  // The entries of |col| for changing them, made its own first; null for
  // a column that does not exist.
  std::vector<Entry>* MutableEntriesOf(int col);
  // The offset of a record of |bytes|.
  uint32_t Store(std::string_view bytes);
  std::string_view Record(uint32_t offset) const;
  // Every column without entries shows the texts of column 0.
  void ShareColumn0();

  std::string records_;
  uint32_t last_record_ = kNone;
  std::array<Column, kLanguageCount> columns_;
  ResourceFile* source_file_ = nullptr;
  uint32_t source_type_ = 0;
  int16_t source_id_ = 0;
  uint8_t load_column_ = 0;
};

}  // namespace strings
