// HKEY_LOCAL_MACHINE through the advapi32 calls; a key is the HKEY itself.
#include <windows.h>

#include "platform/backend.h"

namespace platform {
namespace {

HKEY AsHkey(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

class Win32Registry final : public Registry {
 public:
  uint32_t OpenKey(const std::string& sub_key, uint32_t access,
                   RegistryKey* key) override {
    HKEY opened = nullptr;
    const LONG error =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub_key.c_str(), 0, access, &opened);
    if (error == ERROR_SUCCESS) *key = reinterpret_cast<RegistryKey>(opened);
    return static_cast<uint32_t>(error);
  }

  uint32_t CreateKey(const std::string& sub_key, uint32_t access,
                     RegistryKey* key) override {
    HKEY opened = nullptr;
    const LONG error = RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub_key.c_str(), 0,
                                       nullptr, REG_OPTION_NON_VOLATILE, access,
                                       nullptr, &opened, nullptr);
    if (error == ERROR_SUCCESS) *key = reinterpret_cast<RegistryKey>(opened);
    return static_cast<uint32_t>(error);
  }

  uint32_t QueryValue(RegistryKey key, const std::string& name, uint32_t* type,
                      uint8_t* data, uint32_t* size) override {
    DWORD value_type = 0;
    DWORD value_size = size != nullptr ? *size : 0;
    const LONG error = RegQueryValueExA(AsHkey(key), name.c_str(), nullptr,
                                        type != nullptr ? &value_type : nullptr,
                                        data,
                                        size != nullptr ? &value_size : nullptr);
    if (type != nullptr) *type = value_type;
    if (size != nullptr) *size = value_size;
    return static_cast<uint32_t>(error);
  }

  uint32_t SetValue(RegistryKey key, const std::string& name, uint32_t type,
                    const uint8_t* data, uint32_t size) override {
    return static_cast<uint32_t>(
        RegSetValueExA(AsHkey(key), name.c_str(), 0, type, data, size));
  }

  uint32_t CloseKey(RegistryKey key) override {
    return static_cast<uint32_t>(RegCloseKey(AsHkey(key)));
  }
};

}  // namespace

Registry& BackendRegistry() {
  static Win32Registry registry;
  return registry;
}

bool RegistryHeld(std::string* /*why*/) { return false; }

}  // namespace platform
