// A registry that reads through to another one and records, instead of
// doing, every value written; later reads see the recorded values. Values
// read and written are said to the plan.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/registry.h"
#include "tools/updatecheck/plan.h"

namespace updatecheck {

class RecordingRegistry : public platform::Registry {
 public:
  RecordingRegistry(platform::Registry& target, Plan& plan)
      : target_(target), plan_(plan) {}

  uint32_t OpenKey(const std::string& sub_key, uint32_t access,
                   platform::RegistryKey* key) override;
  // Keys are never made: a preview that needs one says so and fails.
  uint32_t CreateKey(const std::string& sub_key, uint32_t access,
                     platform::RegistryKey* key) override;
  uint32_t QueryValue(platform::RegistryKey key, const std::string& name,
                      uint32_t* type, uint8_t* data, uint32_t* size) override;
  uint32_t SetValue(platform::RegistryKey key, const std::string& name,
                    uint32_t type, const uint8_t* data, uint32_t size) override;
  uint32_t CloseKey(platform::RegistryKey key) override;

 private:
  struct Value {
    uint32_t type;
    std::string data;
  };
  // The value as it reads now: the recorded one, or the target's.
  uint32_t Read(platform::RegistryKey key, const std::string& name,
                Value* value);
  std::string Shown(const std::string& sub_key, const std::string& name) const;

  platform::Registry& target_;
  Plan& plan_;
  std::map<platform::RegistryKey, std::string> open_;  // key -> its path
  // Written values by key path and name, both in lower case.
  std::map<std::pair<std::string, std::string>, Value> written_;
};

}  // namespace updatecheck
