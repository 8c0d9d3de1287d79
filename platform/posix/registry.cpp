// HKEY_LOCAL_MACHINE of the stand-in: the file system.reg of the Wine prefix
// ($WINEPREFIX, by default ~/.wine), read and written in Wine's own format.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/posix/cp1252.h"
#include "platform/posix/loaded_system_reg.h"
#include "platform/posix/reg_text.h"
#include "platform/posix/replace_file.h"
#include "platform/posix/system_reg.h"
#include "platform/posix/wine_paths.h"
#include "platform/posix/wine_server.h"

namespace platform {
namespace {

constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyCreateLink = 0x0020;
constexpr uint32_t kKeyAllAccess = 0xF003F;
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kWriteDac = 0x40000;
constexpr uint32_t kWriteOwner = 0x80000;
constexpr uint32_t kMaximumAllowed = 0x02000000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericExecute = 0x20000000;

constexpr uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey |
                                  kKeyCreateLink | kDelete | kWriteDac |
                                  kWriteOwner;

// The key rights that |access| asks for, generic rights mapped as the
// registry maps them; |read_only| limits MAXIMUM_ALLOWED to reading.
uint32_t SpecificRights(uint32_t access, bool read_only) {
  uint32_t rights = access & 0x00FFFFFF;  // specific and standard rights
  if (access & (kGenericRead | kGenericExecute)) rights |= kKeyRead;
  if (access & kGenericWrite) rights |= kKeyWrite;
  if (access & kGenericAll) rights |= kKeyAllAccess;
  if (access & kMaximumAllowed) rights |= read_only ? kKeyRead : kKeyAllAccess;
  return rights;
}

// Read-only, as for every file of the stand-in, is the absence of all write
// permission in the mode bits (root would pass the kernel's own check).
bool ReadOnly(const struct stat& file) {
  return (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A key path or value name as the ANSI calls see it: a C string, so that
// anything after a zero byte is not part of it.
std::u16string WideName(const std::string& name) {
  return Cp1252ToUtf16(std::string(name.c_str()));
}

// One prefix's system.reg, as found on disk at the time of the call.
class Store {
 public:
  explicit Store(std::string prefix)
      : prefix_(std::move(prefix)), path_(prefix_ + "/system.reg") {}

  const std::string& prefix() const { return prefix_; }

  // The file as parsed now; null when it cannot be read or is malformed.
  std::shared_ptr<const SystemReg> Load() const { return LoadSystemReg(path_); }

  bool ReadOnly() const {
    struct stat file;
    return stat(path_.c_str(), &file) == 0 && platform::ReadOnly(file);
  }

  // Reads the file, lets |edit| change it, and writes it back, refusing
  // while anything could make the change wrong or lost. Writers of this
  // code serialize on a lock of the prefix folder.
  template <typename Edit>
  uint32_t Change(Edit edit) const {
    const int folder =
        open(prefix_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return kErrorPathNotFound;
    while (flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
    uint32_t error = kErrorSuccess;
    const std::shared_ptr<const SystemReg> loaded = Load();
    if (loaded == nullptr) {
      error = kErrorRegistryCorrupt;
    } else if (ReadOnly()) {
      error = kErrorAccessDenied;
    } else if (WineServerRunning(prefix_)) {
      error = kErrorSharingViolation;
    } else {
      SystemReg reg = *loaded;
      error = edit(&reg);
      if (error == kErrorSuccess) error = ReplaceFileContents(path_, reg.Text());
    }
    close(folder);
    return error;
  }

 private:
  std::string prefix_;
  std::string path_;
};

struct OpenedKey {
  std::string prefix;
  std::u16string path;
  uint32_t rights;
};

class PrefixRegistry final : public Registry {
 public:
  uint32_t OpenKey(const std::string& sub_key, uint32_t access,
                   RegistryKey* key) override {
    return Open(sub_key, access, false, key);
  }

  uint32_t CreateKey(const std::string& sub_key, uint32_t access,
                     RegistryKey* key) override {
    return Open(sub_key, access, true, key);
  }

  uint32_t QueryValue(RegistryKey key, const std::string& name,
                      uint32_t* type, uint8_t* data, uint32_t* size) override {
    OpenedKey opened;
    if (!Find(key, &opened)) return kErrorInvalidHandle;
    if ((opened.rights & kKeyQueryValue) == 0) return kErrorAccessDenied;
    if (data != nullptr && size == nullptr) return kErrorInvalidParameter;
    const std::shared_ptr<const SystemReg> reg = Store(opened.prefix).Load();
    if (reg == nullptr) return kErrorFileNotFound;
    const RegData* value = reg->FindValue(opened.path, WideName(name));
    if (value == nullptr) return kErrorFileNotFound;
    const std::string bytes = IsStringType(value->type)
                                  ? Utf16ToCp1252(Utf16Units(value->bytes))
                                  : value->bytes;
    if (type != nullptr) *type = value->type;
    if (size == nullptr) return kErrorSuccess;
    const uint32_t needed = static_cast<uint32_t>(bytes.size());
    if (data != nullptr && *size < needed) {
      *size = needed;
      return kErrorMoreData;
    }
    if (data != nullptr) std::memcpy(data, bytes.data(), bytes.size());
    *size = needed;
    return kErrorSuccess;
  }

  uint32_t SetValue(RegistryKey key, const std::string& name, uint32_t type,
                    const uint8_t* data, uint32_t size) override {
    OpenedKey opened;
    if (!Find(key, &opened)) return kErrorInvalidHandle;
    if ((opened.rights & kKeySetValue) == 0 || opened.path.empty()) {
      return kErrorAccessDenied;
    }
    if (data == nullptr && size != 0) return kErrorInvalidParameter;
    RegData value{type, std::string(reinterpret_cast<const char*>(data), size)};
    if (IsStringType(type)) value.bytes = Utf16Bytes(Cp1252ToUtf16(value.bytes));
    const std::u16string wide_name = WideName(name);
    return Store(opened.prefix).Change([&](SystemReg* reg) {
      if (!reg->HasKey(opened.path)) return kErrorFileNotFound;
      reg->SetValue(opened.path, wide_name, value, RegClock::now());
      return kErrorSuccess;
    });
  }

  uint32_t CloseKey(RegistryKey key) override {
    std::lock_guard<std::mutex> hold(mutex_);
    return keys_.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
  }

 private:
  uint32_t Open(const std::string& sub_key, uint32_t access, bool create,
                RegistryKey* key) {
    if (key == nullptr) return kErrorInvalidParameter;
    const Store store(WinePrefix());
    const std::u16string path = WideName(sub_key);
    const bool read_only = store.ReadOnly();
    const uint32_t rights = SpecificRights(access, read_only);
    const std::shared_ptr<const SystemReg> reg = store.Load();
    const bool exists = reg != nullptr && reg->HasKey(path);
    if (!exists && !create) return kErrorFileNotFound;
    if (read_only && (rights & kWriteRights) != 0) return kErrorAccessDenied;
    if (!exists) {
      const uint32_t error = store.Change([&](SystemReg* fresh) {
        fresh->AddKey(path, RegClock::now());
        return kErrorSuccess;
      });
      if (error != kErrorSuccess) return error;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    *key = next_key_++;
    keys_[*key] = OpenedKey{store.prefix(), path, rights};
    return kErrorSuccess;
  }

  bool Find(RegistryKey key, OpenedKey* opened) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto found = keys_.find(key);
    if (found == keys_.end()) return false;
    *opened = found->second;
    return true;
  }

  std::mutex mutex_;
  std::map<RegistryKey, OpenedKey> keys_;
  RegistryKey next_key_ = 0x100;
};

}  // namespace

Registry& BackendRegistry() {
  static PrefixRegistry registry;
  return registry;
}

}  // namespace platform
