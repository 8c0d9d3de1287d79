#include "strings/messages/message_file.h"

#include "strings/bounded_string.h"
#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/messages/message_text.h"
#include "strings/messages/str_conversion.h"

namespace strings {

bool LoadMessageTable() {
  IffFile file;
  FileName name(kMessageFileName);
  file.OpenForUpdate(name);
  MemBlock* data = file.GetResource(kTypeStringTable, 0, StrConversion);
  if (data == nullptr) {
    file.CloseResourceFile();
    return false;
  }
  int16_t id = 0;
  file.GetResourceId(data, &id);
  file.ReleaseAndFree(data);
  messageTable.SetUp(&file, kTypeStringTable, id);
  messageTable.LoadStringTable();
  // The file goes away with this function; the table keeps no use of it.
  messageTable.SetUp(nullptr, kTypeStringTable, id);
  file.CloseResourceFile();
  return true;
}

}  // namespace strings
