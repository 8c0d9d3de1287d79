// Registry values below HKEY_LOCAL_MACHINE, read and written as text. Only
// existing keys are opened, with read and write access; none is created.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

// The value's data as text: a REG_DWORD as signed decimal, any other type
// as its bytes without the last one (a string's terminator). The empty text
// when the key does not open for reading and writing, the value is missing
// or empty, or its data is longer than 2048 bytes. An empty value name is
// the key's default value.
std::string ReadRegistryValue(std::string key, std::string value_name);

// Stores |text| as a REG_SZ value with its terminator in the existing key
// |key|, and changes nothing when the key does not open. Returns the
// system's result: kErrorSuccess, the error of opening the key
// (kErrorFileNotFound when it does not exist) or that of the write.
uint32_t WriteRegistryValue(std::string key, std::string value_name,
                            std::string text);

}  // namespace updater
