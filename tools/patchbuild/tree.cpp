#include "tools/patchbuild/tree.h"

#include <memory>

#include "deltaeng/apply/seam_files.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace patchbuild {
namespace {

bool ListBelow(const std::string& folder, const std::string& prefix,
               std::vector<std::string>* files, std::string* error) {
  platform::FileSystem& fs = platform::Files();
  platform::FindData found;
  const platform::Handle search = fs.FindFirstFile(folder + "\\*", &found);
  if (search == platform::kInvalidHandle) {
    // A search without any match means an empty folder, which is no error.
    if (platform::GetLastError() == platform::kErrorFileNotFound) return true;
    *error = "cannot read the folder " + folder + platform::ErrorSuffix(platform::GetLastError());
    return false;
  }
  bool ok = true;
  do {
    // Descending into these would never end. The continue still goes through the loop condition,
    // so the search moves on.
    if (found.name == "." || found.name == "..") continue;
    const std::string relative = prefix + found.name;
    if (found.attributes & platform::kFileAttributeDirectory)
      ok = ListBelow(folder + "\\" + found.name, relative + "\\", files, error);
    else
      files->push_back(relative);
  } while (ok && fs.FindNextFile(search, &found));
  // Reached after a failure further down too, so each level closes its own search.
  fs.FindClose(search);
  return ok;
}

}  // namespace

bool ListFiles(const std::string& folder, std::vector<std::string>* files,
               std::string* error) {
  return ListBelow(folder, "", files, error);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes,
                   std::string* error) {
  uint32_t code = 0;
  std::unique_ptr<deltaeng::SeamFileReader> file =
      deltaeng::SeamFileReader::Open(path, &code);
  if (!file) {
    *error = "cannot open " + path + platform::ErrorSuffix(code);
    return false;
  }
  // The size is set before reading, so after a failed read the contents mean nothing.
  bytes->resize(static_cast<size_t>(file->Size()));
  if (!file->ReadAt(0, bytes->data(), bytes->size())) {
    *error = "cannot read " + path + platform::ErrorSuffix(platform::GetLastError());
    return false;
  }
  return true;
}

}  // namespace patchbuild
