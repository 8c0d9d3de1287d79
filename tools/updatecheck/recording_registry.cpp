/*
 * Lets a run read the target's registry and see its own writes on top, while the target's values
 * stay as they are. OpenKey remembers the path behind a key handle; SetValue stores values under
 * that path and name, and Read looks there before it asks the target. QueryValue and SetValue both
 * go through Read, and tell the plan what was read or changed.
 */
#include "tools/updatecheck/recording_registry.h"

#include <cstring>
#include <vector>

#include "platform/win32_values.h"
#include "tools/updatecheck/names.h"

namespace updatecheck {
namespace {

// A value as the plan shows it: text in quotes, a number, or its size.
std::string ValueText(uint32_t type, const std::string& data) {
  // The four bytes are shown as a signed number, so 0xFFFFFFFF reads as -1. A number of any other
  // length falls through to its size in bytes.
  if (type == platform::kRegDword && data.size() == 4) {
    int32_t number = 0;
    std::memcpy(&number, data.data(), 4);
    return std::to_string(number);
  }
  if (type == platform::kRegSz || type == platform::kRegExpandSz) {
    std::string text = data;
    // Registry text usually counts its closing zero: the four bytes of "1.2" and its zero are
    // shown without the zero. Text stored without one is shown whole.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return "\"" + text + "\"";
  }
  return std::to_string(data.size()) + " bytes";
}

}  // namespace

std::string RecordingRegistry::Shown(const std::string& sub_key,
                                     const std::string& name) const {
  return "HKEY_LOCAL_MACHINE\\" + sub_key + "  " +
         (name.empty() ? std::string("(default)") : name);
}

uint32_t RecordingRegistry::OpenKey(const std::string& sub_key, uint32_t access,
                                    platform::RegistryKey* key) {
  const uint32_t result = target_.OpenKey(sub_key, access, key);
  // The path is kept because recorded values belong to the path, not the handle: a value written
  // through one handle is found again through another.
  if (result == platform::kErrorSuccess) open_[*key] = sub_key;
  return result;
}

uint32_t RecordingRegistry::CreateKey(const std::string& sub_key, uint32_t,
                                      platform::RegistryKey*) {
  plan_.Say("  not foreseen: a key made: HKEY_LOCAL_MACHINE\\" + sub_key);
  return platform::kErrorAccessDenied;
}

uint32_t RecordingRegistry::Read(platform::RegistryKey key,
                                 const std::string& name, Value* value) {
  const auto written =
      written_.find({AsciiLower(open_[key]), AsciiLower(name)});
  if (written != written_.end()) {
    *value = written->second;
    return platform::kErrorSuccess;
  }
  // The target is asked twice, first with no buffer for the size, then for the bytes. The size
  // from the second call decides how many are kept.
  uint32_t size = 0;
  uint32_t result = target_.QueryValue(key, name, &value->type, nullptr, &size);
  if (result != platform::kErrorSuccess) return result;
  std::vector<uint8_t> data(size);
  result = target_.QueryValue(key, name, &value->type, data.data(), &size);
  if (result != platform::kErrorSuccess) return result;
  value->data.assign(data.begin(), data.begin() + size);
  return result;
}

uint32_t RecordingRegistry::QueryValue(platform::RegistryKey key,
                                       const std::string& name, uint32_t* type,
                                       uint8_t* data, uint32_t* size) {
  Value value;
  const uint32_t result = Read(key, name, &value);
  const std::string shown = Shown(open_[key], name);
  if (result != platform::kErrorSuccess) {
    plan_.Say("  read " + shown + ": missing");
    return result;
  }
  // The type is handed out before the size check, so a caller whose buffer is too short still
  // learns it.
  if (type != nullptr) *type = value.type;
  const uint32_t needed = static_cast<uint32_t>(value.data.size());
  if (data != nullptr && *size < needed) {
    *size = needed;
    plan_.Say("  read " + shown + ": " + std::to_string(needed) +
              " bytes, too long to read");
    return platform::kErrorMoreData;
  }
  // A null |data| asks for the size alone, and finding the value then adds no line to the plan.
  if (data != nullptr) {
    std::memcpy(data, value.data.data(), needed);
    plan_.Say("  read " + shown + " = " + ValueText(value.type, value.data));
  }
  *size = needed;
  return platform::kErrorSuccess;
}

uint32_t RecordingRegistry::SetValue(platform::RegistryKey key,
                                     const std::string& name, uint32_t type,
                                     const uint8_t* data, uint32_t size) {
  // The old value is fetched before the new one is recorded, so the plan can show both. Using Read
  // instead of QueryValue keeps an extra "read" line out of the plan, and a second write shows the
  // first as the old value.
  Value old;
  const bool existed = Read(key, name, &old) == platform::kErrorSuccess;
  Value value{type, std::string(reinterpret_cast<const char*>(data), size)};
  plan_.Say("  write " + Shown(open_[key], name) + " = " +
            ValueText(type, value.data) +
            (existed ? "  (was " + ValueText(old.type, old.data) + ")"
                     : std::string("  (new)")));
  written_[{AsciiLower(open_[key]), AsciiLower(name)}] = value;
  return platform::kErrorSuccess;
}

uint32_t RecordingRegistry::CloseKey(platform::RegistryKey key) {
  // The path is forgotten but written_ is kept, so recorded values outlast the handle.
  open_.erase(key);
  return target_.CloseKey(key);
}

}  // namespace updatecheck
