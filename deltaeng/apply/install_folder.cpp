#include "deltaeng/apply/install_folder.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"

namespace deltaeng {
namespace {

bool IsFolder(const std::string& path) {
  const uint32_t attributes = platform::Files().GetFileAttributes(path);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

// The text of the registry value, or empty when it is missing or not text.
std::string RegistryFolder(const PatchTable& table) {
  platform::Registry& registry = platform::LocalMachine();
  platform::RegistryKey key;
  if (registry.OpenKey(table.registry_key, platform::kKeyQueryValue, &key) !=
      platform::kErrorSuccess)
    return "";
  uint32_t type = 0, size = 0;
  std::string text;
  if (registry.QueryValue(key, table.registry_value, &type, nullptr, &size) ==
          platform::kErrorSuccess &&
      (type == platform::kRegSz || type == platform::kRegExpandSz)) {
    std::vector<uint8_t> data(size + 1, 0);
    if (registry.QueryValue(key, table.registry_value, &type, data.data(),
                            &size) == platform::kErrorSuccess)
      text.assign(reinterpret_cast<const char*>(data.data()));
  }
  registry.CloseKey(key);
  return text;
}

std::string CurrentFolder() {
  platform::FileSystem& files = platform::Files();
  const uint32_t size = files.GetCurrentDirectory(0, nullptr);
  std::vector<char> buffer(size + 1, '\0');
  if (size == 0 || files.GetCurrentDirectory(size + 1, buffer.data()) == 0)
    return ".";
  return buffer.data();
}

}  // namespace

EngineResult FindInstallFolder(const PatchTable& table,
                               const EngineOptions& options,
                               Dialogue& dialogue, std::string* folder) {
  *folder = options.folder;
  if (folder->empty() && !table.registry_key.empty()) {
    const std::string found = RegistryFolder(table);
    if (!found.empty() && IsFolder(found)) {
      std::string answer = "Y";
      if (!options.yes &&
          !dialogue.ConfirmLocation(table.product, found, &answer))
        return kResultAborted;
      if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'y'))
        *folder = found;
    }
  }
  if (folder->empty() && options.yes) {
    // -yes promises a run without questions on the registry's folder; any
    // other folder, the current one included, is not what was asked for.
    dialogue.Show(kError, table.registry_key.empty()
                              ? "Error: -yes takes the install folder from the "
                                "registry, and this patch names no registry value.\n"
                              : "Error: the install folder of " + table.product +
                                    " was not found: the registry value " +
                                    table.registry_key + "\\" + table.registry_value +
                                    " is missing or names no folder.\n");
    return kResultNoFolder;
  }
  if (folder->empty()) {
    if (!dialogue.AskFolder(table.product, folder)) return kResultAborted;
    if (folder->empty()) *folder = CurrentFolder();
  }
  if (!IsFolder(*folder)) {
    dialogue.Show(kError, "Error: the folder " + *folder + " does not exist.\n");
    return kResultNoFolder;
  }
  return kResultDone;
}

}  // namespace deltaeng
