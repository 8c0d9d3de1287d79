// HKEY_LOCAL_MACHINE, through the advapi32 registry calls, one to one. Every
// call returns a Win32 error number (kErrorSuccess on success), as the
// registry calls do. Key paths, value names and string data are ANSI bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_values.h"

namespace platform {

using RegistryKey = std::uintptr_t;

class Registry {
 public:
  virtual ~Registry() = default;

  // RegOpenKeyExA on HKEY_LOCAL_MACHINE with options 0.
  virtual uint32_t OpenKey(const std::string& sub_key, uint32_t access,
                           RegistryKey* key) = 0;
  // RegCreateKeyExA on HKEY_LOCAL_MACHINE: opens the key, creating it and
  // its missing parents.
  virtual uint32_t CreateKey(const std::string& sub_key, uint32_t access,
                             RegistryKey* key) = 0;
  // RegQueryValueExA. |type| and |data| may be null. With a buffer too small
  // for the value: kErrorMoreData, *size set to the size needed, the buffer
  // untouched. An empty name is the key's default value.
  virtual uint32_t QueryValue(RegistryKey key, const std::string& name,
                              uint32_t* type, uint8_t* data,
                              uint32_t* size) = 0;
  // RegSetValueExA: |size| bytes of |data|, kept as they are, with |type|.
  virtual uint32_t SetValue(RegistryKey key, const std::string& name,
                            uint32_t type, const uint8_t* data,
                            uint32_t size) = 0;
  virtual uint32_t CloseKey(RegistryKey key) = 0;
};

// Whether another program holds HKEY_LOCAL_MACHINE, so that values written
// now would be lost; |why| then says what holds it and how to free it, for
// the user. Never on Windows. On Linux, a Wine server running on the prefix,
// which writes its own copy of the registry over system.reg when it ends.
bool RegistryHeld(std::string* why);

// The process-wide registry: the backend's, or what a test installed.
Registry& LocalMachine();
// Installs |registry| for the whole process (nullptr restores the backend's)
// and returns what was installed before.
Registry* SetLocalMachine(Registry* registry);

}  // namespace platform
