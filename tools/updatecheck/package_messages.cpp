/*
 * Opens the message file, loads its string table and decodes it into a MessageSet, closing the
 * file again on both ways out.
 */
#include "tools/updatecheck/package_messages.h"

#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/messages/str_conversion.h"
#include "tools/strings/resource_listing.h"
#include "tools/strings/str_table_data.h"

namespace updatecheck {

bool ReadPackageMessages(const std::string& path,
                         strings_tool::MessageSet* messages,
                         std::string* problem) {
  strings::IffFile file;
  if (strings_tool::OpenForReading(path, &file, problem) !=
      strings_tool::OpenOutcome::kOpen) {
    return false;
  }
  strings::MemBlock* block =
      file.GetResource(strings::kTypeStringTable, 0, strings::StrConversion);
  if (block == nullptr) {
    *problem = "it has no message table that loads (code " +
               std::to_string(file.LastResult()) + ")";
    // The result code is read above, while the file is still open.
    file.CloseResourceFile();
    return false;
  }
  *messages = strings_tool::DecodeStrTable(
      std::string(strings::BlockData(block), strings::BlockSize(block)));
  // The decoder was given its own copy of the bytes, so the block can go; it is released before
  // its file closes.
  file.ReleaseAndFree(block);
  file.CloseResourceFile();
  return true;
}

}  // namespace updatecheck
