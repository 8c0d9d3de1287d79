// Filling a string table from its STR# resource.
#include "strings/iff/iff_format.h"
#include "strings/messages/str_conversion.h"
#include "strings/messages/str_forms.h"
#include "strings/messages/string_table.h"
#include "strings/messages/current_language.h"

namespace strings {

void StringTable::SetUp(ResourceFile* file, uint32_t type, int16_t id) {
  source_file_ = file;
  source_type_ = type;
  source_id_ = id;
  load_column_ = static_cast<uint8_t>(currentLanguage - 1);
}

int32_t StringTable::LoadStringTable() {
  if (source_file_ == nullptr || !source_file_->IsFileOpen()) return -1;
  Clear();
  MemBlock* data =
      source_file_->GetResource(source_type_, source_id_, StrConversion);
  if (data == nullptr) return source_file_->LastResult();
  ReadStrForms(BlockData(data), BlockSize(data), load_column_, *this);
  source_file_->ReleaseAndFree(data);
  // Languages without texts of their own show those of column 0.
  for (int32_t col = 1; col < kColumns; ++col) {
    if (Count(col) != 0) continue;
    for (int32_t p = 1; p <= Count(0); ++p) {
      SetText(p, col, columns_[0][p - 1].text.c_str());
    }
  }
  return 0;
}

}  // namespace strings
