#include "updater/host/registry_value.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/registry.h"

namespace updater {
namespace {

constexpr uint32_t kValueBufferSize = 2048;
// Reading asks for write access too, so a key that grants only reading gives the empty text.
constexpr uint32_t kReadWrite = platform::kKeyRead | platform::kKeyWrite;

}  // namespace

std::string ReadRegistryValue(std::string key, std::string value_name) {
  platform::Registry& registry = platform::LocalMachine();
  platform::RegistryKey opened = 0;
  if (registry.OpenKey(key, kReadWrite, &opened) != platform::kErrorSuccess)
    return std::string();
  uint8_t buffer[kValueBufferSize];
  uint32_t type = platform::kRegNone;
  // Holds the room in the buffer before the query and the length of the data after it.
  uint32_t size = kValueBufferSize;
  const uint32_t status =
      registry.QueryValue(opened, value_name, &type, buffer, &size);
  std::string text;
  // Without the test for zero, size - 1 below would wrap around to 4294967295.
  if (status == platform::kErrorSuccess && size != 0) {
    if (type == platform::kRegDword && size >= sizeof(uint32_t)) {
      int32_t number;
      std::memcpy(&number, buffer, sizeof number);
      text = std::to_string(number);
    } else {
      // Zero bytes inside the data are kept: the five bytes a, 0, b, 0, 0 give a text of four.
      text.assign(reinterpret_cast<const char*>(buffer), size - 1);
    }
  }
  registry.CloseKey(opened);
  return text;
}

uint32_t WriteRegistryValue(std::string key, std::string value_name,
                            std::string text) {
  platform::Registry& registry = platform::LocalMachine();
  platform::RegistryKey opened = 0;
  const uint32_t status = registry.OpenKey(key, kReadWrite, &opened);
  if (status != platform::kErrorSuccess) return status;
  const uint32_t written =
      registry.SetValue(opened, value_name, platform::kRegSz,
                        reinterpret_cast<const uint8_t*>(text.c_str()),
                        static_cast<uint32_t>(text.size() + 1));
  registry.CloseKey(opened);
  return written;
}

}  // namespace updater
