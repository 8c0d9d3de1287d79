// Opens arbitrary bytes as a resource file, indexes it, loads every
// resource and reads every STR# resource into a string table.
#include <cstdint>
#include <cstdio>

#include "strings/bounded_string.h"
#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/iff/testing/scratch_folder.h"
#include "strings/messages/language.h"
#include "strings/messages/str_conversion.h"
#include "strings/messages/string_table.h"

namespace strings {
namespace {

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen("fuzz.iff", "wb");
  if (out == nullptr) return false;
  bool written = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

void LoadEverything(IffFile& file) {
  for (uint16_t t = 1; t <= file.CountTypes(); ++t) {
    uint32_t type = file.TypeAt(t);
    bool strings = type == kTypeStringTable;
    for (uint16_t p = 1; p <= file.CountResources(type); ++p) {
      MemBlock* data =
          file.GetResourceAt(type, p, strings ? StrConversion : nullptr);
      if (data == nullptr) continue;
      int16_t id = 0;
      file.GetResourceId(data, &id);
      if (!strings) {
        file.ReleaseAndFree(data);
        continue;
      }
      // The table loads the resource of that id again and frees it.
      StringTable table;
      table.SetUp(&file, type, id);
      table.LoadStringTable();
    }
  }
}

}  // namespace
}  // namespace strings

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One folder for the whole run, removed at exit.
  static iff_testing::ScratchFolder folder;
  if (!strings::WriteInput(data, size)) return 0;
  // Each input picks the language current at load, so that every load
  // column is tried.
  strings::currentLanguage = 1 + static_cast<int32_t>(size % 20);
  strings::IffFile file;
  if (file.OpenResourceFile(strings::FileName("fuzz.iff"), false) ==
      strings::kIffOk) {
    strings::LoadEverything(file);
    file.CloseResourceFile();
  }
  return 0;
}
