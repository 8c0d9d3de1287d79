/*
 * Builds a resource file with a single string table and puts it in the place of the target file.
 * WriteMessageFile leaves the replacing to ReplaceFile, which calls back into WriteNewMessageFile
 * with the path of a temporary file. That function creates the file, opens it, adds the table and
 * closes it, keeping the first error code for WriteError to put into words. The two name functions
 * keep the language of a table in its resource name, one writing it and the other reading it back.
 */
#include "tools/strings/message_file_output.h"

#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "tools/strings/language_names.h"
#include "tools/strings/tool_files.h"

namespace strings_tool {

namespace {

// What a failed write of the resource file |path| with |code| means. The
// system's error is known only for a file that cannot be created: later
// calls (closing the file among them) change it.
std::string WriteError(const std::string& path, int32_t code) {
  switch (code) {
    case strings::kIffCannotCreate:
      return "cannot create " + path + LastErrorText();
    case strings::kIffShortWrite:
      return "cannot write " + path + ": a write fell short (is the disk full?)";
    case strings::kIffShortRead:
      return "cannot write " + path + ": a seek or a read failed";
    case strings::kIffCannotOpen:
      return "cannot write " + path + ": it could not be opened, flushed or "
             "cut to length";
    default:
      return "cannot write " + path + " (code " + std::to_string(code) + ")";
  }
}

// A new resource file at |path| holding the table |data|.
bool WriteNewMessageFile(const std::string& path, const std::string& data,
                         const std::string& table_name, std::string* error) {
  // |path| is the temporary file's, so its added ending counts towards the limit too. The check
  // comes before anything is created.
  if (path.size() >= strings::kFileNameCapacity) {
    *error = "cannot write " + path + ": the path is longer than " +
             std::to_string(strings::kFileNameCapacity - 1) + " bytes";
    return false;
  }
  const strings::FileName name(path.c_str());
  strings::IffFile file;
  int32_t code = file.CreateResourceFile(name);
  // Each step runs only if the one before it gave kIffOk, so |code| keeps the first failure.
  if (code == strings::kIffOk) code = file.OpenResourceFile(name, true);
  if (code == strings::kIffOk) {
    strings::MemBlock* block =
        strings::NewBlock(static_cast<int32_t>(data.size()));
    if (block == nullptr) {
      *error = "out of memory for " + std::to_string(data.size()) + " bytes";
      return false;
    }
    data.copy(strings::BlockData(block), data.size());
    code = file.AddResource(block, strings::kTypeStringTable, 0,
                            strings::ResourceName(table_name.c_str()), true);
    // Once added, the block belongs to the file. After a failed add it is still ours and has to be
    // freed here.
    if (code != strings::kIffOk) strings::FreeBlock(block);
    // The close writes the file; its result says whether all went well.
    const int32_t closed = file.CloseResourceFile();
    // An earlier error is kept, as it tells more than the result of the close that follows it.
    if (code == strings::kIffOk) code = closed;
  }
  if (code != strings::kIffOk) *error = WriteError(path, code);
  return code == strings::kIffOk;
}

}  // namespace

std::string MessageTableName(strings::LanguageCode language) {
  return language == 0 ? kMessageTableName
                       : std::string(kMessageTableName) + " (" +
                             SourceLanguageName(language) + ")";
}

strings::LanguageCode LanguageOfTableName(const std::string& name) {
  const std::string head = std::string(kMessageTableName) + " (";
  // The name must have at least one character between the brackets: "Update messages (" is 17
  // bytes, so "Update messages ()" with its 18 is refused.
  if (name.size() <= head.size() + 1 || name.compare(0, head.size(), head) != 0 ||
      name.back() != ')') {
    return 0;
  }
  // Takes what stands between the brackets: of the 24 bytes of "Update messages (FRENCH)", 17 are
  // the head and 1 the closing bracket, which leaves the 6 of FRENCH. An unknown name gives 0 here
  // as well.
  return LanguageFromSourceName(
      name.substr(head.size(), name.size() - head.size() - 1));
}

bool WriteMessageFile(const std::string& path, const std::string& data,
                      const std::string& name, std::string* error) {
  // Since the callback is given the temporary path, its errors name that file and not |path|.
  return ReplaceFile(
      path,
      [&data, &name](const std::string& temporary, std::string* write_error) {
        return WriteNewMessageFile(temporary, data, name, write_error);
      },
      error);
}

}  // namespace strings_tool
