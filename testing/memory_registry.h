// An in-memory HKEY_LOCAL_MACHINE behind the platform seam, for unit tests:
// keys and value names matched without regard to case, Win32's results.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace fakes {

class MemoryRegistry : public platform::Registry {
 public:
  struct Value {
    uint32_t type = platform::kRegNone;
    std::string data;  // the bytes as stored
  };

  // Test set-up and inspection.
  void AddKey(const std::string& key);
  // A REG_SZ value holding |text| and its terminator.
  void SetString(const std::string& key, const std::string& name,
                 const std::string& text);
  void SetDword(const std::string& key, const std::string& name,
                uint32_t number);
  void SetRaw(const std::string& key, const std::string& name, uint32_t type,
              const std::string& data);
  std::optional<Value> Get(const std::string& key,
                           const std::string& name) const;
  bool HasKey(const std::string& key) const;
  // Opening |key| with write access fails with access denied, as for a key
  // that the user may only read.
  void DenyWriting(const std::string& key);
  // Number of keys opened and not closed yet.
  int OpenKeys() const { return static_cast<int>(open_.size()); }

  uint32_t OpenKey(const std::string& sub_key, uint32_t access,
                   platform::RegistryKey* key) override;
  uint32_t CreateKey(const std::string& sub_key, uint32_t access,
                     platform::RegistryKey* key) override;
  uint32_t QueryValue(platform::RegistryKey key, const std::string& name,
                      uint32_t* type, uint8_t* data, uint32_t* size) override;
  uint32_t SetValue(platform::RegistryKey key, const std::string& name,
                    uint32_t type, const uint8_t* data, uint32_t size) override;
  uint32_t CloseKey(platform::RegistryKey key) override;

 private:
  static std::string Lower(const std::string& text);

  // By lower-case key path, then lower-case value name.
  std::map<std::string, std::map<std::string, Value>> keys_;
  std::set<std::string> read_only_;
  std::map<platform::RegistryKey, std::string> open_;
  platform::RegistryKey next_key_ = 1;
};

}  // namespace fakes
