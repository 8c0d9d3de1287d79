// Opens arbitrary bytes as a resource file, indexes it, loads every
// resource and reads every STR# resource into a string table. The file is
// held by the in-memory file system, so that nothing is written to disk and
// nothing is left behind when an input crashes.
#include <cstdint>
#include <string>

#include "strings/bounded_string.h"
#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/messages/language.h"
#include "strings/messages/str_conversion.h"
#include "strings/messages/string_table.h"
#include "testing/memory_file_system.h"

namespace strings {
namespace {

void LoadEverything(IffFile& file) {
  const int types = file.CountTypes();
  for (int t = 1; t <= types; ++t) {
    const uint32_t type = file.TypeAt(static_cast<uint16_t>(t));
    const bool strings = type == kTypeStringTable;
    const int count = file.CountResources(type);
    for (int p = 1; p <= count; ++p) {
      MemBlock* data = file.GetResourceAt(type, static_cast<uint16_t>(p),
                                          strings ? StrConversion : nullptr);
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
  // One file system for the whole run; each input replaces the file.
  static fakes::MemoryFileSystem* files = [] {
    auto* memory = new fakes::MemoryFileSystem("C:\\Package");
    platform::SetFiles(memory);
    return memory;
  }();
  files->AddFile("C:\\Package\\fuzz.iff",
                 std::string(reinterpret_cast<const char*>(data), size));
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
