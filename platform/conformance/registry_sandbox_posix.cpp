#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/conformance/registry_sandbox.h"
#include "platform/posix/registry/pending_registry.h"

namespace platform {

RegistrySandbox::RegistrySandbox() : root_("Software\\Conformance Test") {
  std::string folder =
      (std::filesystem::temp_directory_path() / "registry-prefix-XXXXXX")
          .string();
  // mkdtemp replaces the X's in place, so the folder's real name is known only after this call.
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  folder_ = folder;
  setenv("WINEPREFIX", folder_.c_str(), 1);
}

RegistrySandbox::~RegistrySandbox() {
  // Must come before the two steps below, while the prefix that the changes belong to still
  // exists.
  WritePendingRegistryChanges();
  unsetenv("WINEPREFIX");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool RegistrySandbox::MakeReadOnly() {
  WritePendingRegistryChanges();  // into system.reg, the file made read-only
  return chmod((folder_ + "/system.reg").c_str(), 0444) == 0;
}

}  // namespace platform
