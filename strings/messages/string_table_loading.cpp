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

int StringTable::LoadStringTable() {
  if (source_file_ == nullptr || !source_file_->IsFileOpen()) return -1;
  for (Column& column : columns_) column.clear();
  MemBlock* data =
      source_file_->GetResource(source_type_, source_id_, StrConversion);
  if (data == nullptr) return source_file_->LastResult();
  ReadStrForms(BlockData(data), BlockSize(data), load_column_, *this);
  source_file_->ReleaseAndFree(data);
  // Languages without texts of their own show those of column 0.
  for (int col = 1; col < kLanguageCount; ++col) {
    if (Count(col) != 0) continue;
    for (int p = 1; p <= Count(0); ++p) SetText(p, col, *GetText(p, 0));
  }
  return 0;
}

}  // namespace strings
