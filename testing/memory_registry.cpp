/*
 * Keeps a registry in memory as a map from key path to named values, each a type and raw bytes.
 * Paths and value names are lower-cased before storing or lookup, so case never matters. Set-up
 * methods take a path directly, while QueryValue and SetValue need a handle from OpenKey or
 * CreateKey, which stands for the stored path until CloseKey. Both routes reach the same map, so a
 * value set one way is seen the other.
 */
#include "testing/memory_registry.h"

#include <algorithm>
#include <cstring>

namespace fakes {

// Folds only A to Z, whatever the locale; other bytes stay as they are.
std::string MemoryRegistry::Lower(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

// Indexing creates the key if missing and leaves the values of an existing one alone. Parent keys
// are not added.
void MemoryRegistry::AddKey(const std::string& key) { keys_[Lower(key)]; }

void MemoryRegistry::SetString(const std::string& key, const std::string& name,
                               const std::string& text) {
  // The terminating zero is part of the data: "abc" is stored as 4 bytes.
  SetRaw(key, name, platform::kRegSz, text + '\0');
}

void MemoryRegistry::SetDword(const std::string& key, const std::string& name,
                              uint32_t number) {
  std::string data(sizeof number, '\0');
  std::memcpy(&data[0], &number, sizeof number);
  SetRaw(key, name, platform::kRegDword, data);
}

void MemoryRegistry::SetRaw(const std::string& key, const std::string& name,
                            uint32_t type, const std::string& data) {
  keys_[Lower(key)][Lower(name)] = Value{type, data};
}

// Gives nullopt for a missing key and a missing value alike, and creates neither.
std::optional<MemoryRegistry::Value> MemoryRegistry::Get(
    const std::string& key, const std::string& name) const {
  auto found_key = keys_.find(Lower(key));
  if (found_key == keys_.end()) return std::nullopt;
  auto found = found_key->second.find(Lower(name));
  if (found == found_key->second.end()) return std::nullopt;
  return found->second;
}

bool MemoryRegistry::HasKey(const std::string& key) const {
  return keys_.count(Lower(key)) != 0;
}

void MemoryRegistry::DenyWriting(const std::string& key) {
  read_only_.insert(Lower(key));
}

uint32_t MemoryRegistry::OpenKey(const std::string& sub_key, uint32_t access,
                                 platform::RegistryKey* key) {
  const std::string lower = Lower(sub_key);
  if (keys_.count(lower) == 0) return platform::kErrorFileNotFound;
  // Only opening with the set-value right is refused on a read-only key; reading still works.
  const bool writing = (access & platform::kKeySetValue) != 0;
  if (writing && read_only_.count(lower) != 0)
    return platform::kErrorAccessDenied;
  *key = next_key_++;
  open_[*key] = lower;
  return platform::kErrorSuccess;
}

uint32_t MemoryRegistry::CreateKey(const std::string& sub_key, uint32_t access,
                                   platform::RegistryKey* key) {
  // An existing key keeps its values, as with the set-up call.
  AddKey(sub_key);
  return OpenKey(sub_key, access, key);
}

uint32_t MemoryRegistry::QueryValue(platform::RegistryKey key,
                                    const std::string& name, uint32_t* type,
                                    uint8_t* data, uint32_t* size) {
  auto open = open_.find(key);
  if (open == open_.end()) return platform::kErrorInvalidHandle;
  const auto& values = keys_[open->second];
  auto found = values.find(Lower(name));
  if (found == values.end()) return platform::kErrorFileNotFound;
  const Value& value = found->second;
  const uint32_t needed = static_cast<uint32_t>(value.data.size());
  if (type != nullptr) *type = value.type;
  // With no buffer this is a size query, which succeeds.
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return platform::kErrorSuccess;
  }
  if (size == nullptr) return platform::kErrorInvalidParameter;
  // Nothing is copied into a short buffer: for 4 bytes of data and a size of 3, the caller gets 4
  // back and can retry.
  if (*size < needed) {
    *size = needed;
    return platform::kErrorMoreData;
  }
  if (needed > 0) std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return platform::kErrorSuccess;
}

uint32_t MemoryRegistry::SetValue(platform::RegistryKey key,
                                  const std::string& name, uint32_t type,
                                  const uint8_t* data, uint32_t size) {
  auto open = open_.find(key);
  if (open == open_.end()) return platform::kErrorInvalidHandle;
  // Bytes are kept exactly as passed; unlike SetString, no terminator is added.
  keys_[open->second][Lower(name)] =
      Value{type, std::string(reinterpret_cast<const char*>(data), size)};
  return platform::kErrorSuccess;
}

uint32_t MemoryRegistry::CloseKey(platform::RegistryKey key) {
  // Closing the same handle twice fails the second time, since the first call erased it.
  return open_.erase(key) != 0 ? platform::kErrorSuccess
                               : platform::kErrorInvalidHandle;
}

}  // namespace fakes
