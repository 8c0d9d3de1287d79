// Filling a string table from its STR# resource.
#include "strings/messages/str_conversion.h"
#include "strings/messages/str_forms.h"
#include "strings/messages/string_table.h"

namespace strings {

void StringTable::SetUp(ResourceFile* file, uint32_t type, int16_t id) {
  source_file_ = file;
  source_type_ = type;
  source_id_ = id;
  load_column_ = static_cast<uint8_t>(currentLanguage - 1);
}

void StringTable::ShareColumn0() {
  if (Count(0) == 0) return;
  for (int col = 1; col < kLanguageCount; ++col) {
    if (Count(col) != 0) continue;
    columns_[static_cast<size_t>(col)] = Column{columns_[0].entries, true};
  }
}

int StringTable::LoadStringTable() {
  if (source_file_ == nullptr || !source_file_->IsFileOpen()) return -1;
  columns_ = {};
  records_ = std::string();
  last_record_ = kNone;
  MemBlock* data =
      source_file_->GetResource(source_type_, source_id_, StrConversion);
  if (data == nullptr) return source_file_->LastResult();
  // The records take about the size of the data they come from; room for
  // all of them at once keeps the buffer from growing past that.
  const size_t size = static_cast<size_t>(BlockSize(data));
  records_.reserve(size + size / 16 + 16);
  ReadStrForms(BlockData(data), BlockSize(data), load_column_, *this);
  source_file_->ReleaseAndFree(data);
  for (Column& column : columns_) {
    if (column.entries != nullptr) column.entries->shrink_to_fit();
  }
  // Languages without texts of their own show those of column 0, without
  // its comments.
  ShareColumn0();
  return 0;
}

}  // namespace strings
