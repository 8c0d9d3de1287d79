// HKEY_LOCAL_MACHINE of the stand-in: the file system.reg of the Wine prefix
// ($WINEPREFIX, by default ~/.wine), read and written in Wine's own format.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/backend.h"
#include "platform/posix/files/file_calls.h"
#include "platform/posix/files/wine_paths.h"
#include "platform/posix/registry/loaded_system_reg.h"
#include "platform/posix/registry/pending_registry.h"
#include "platform/posix/registry/prefix_lock.h"
#include "platform/posix/registry/reg_text.h"
#include "platform/posix/registry/system_reg.h"
#include "platform/posix/registry/wine_server.h"
#include "platform/posix/text/cp1252.h"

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

// A key path or value name as the ANSI calls see it: a C string, so that
// anything after a zero byte is not part of it.
std::u16string WideName(const std::string& name) {
  return Cp1252ToUtf16(std::string(name.c_str()));
}

// A key path as a tester reads it, in the ANSI code page.
std::string RootedPath(const std::u16string& path) {
  return "HKEY_LOCAL_MACHINE\\" + Utf16ToCp1252(path);
}

// The prefixes whose journals this process wrote to, to be folded into
// their system.reg when it ends or starts a program.
std::mutex& PendingMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& PendingPrefixes() {
  static std::set<std::string> prefixes;
  return prefixes;
}

void FoldAtExit() { WritePendingRegistryChanges(); }

// One prefix's system.reg and its journal, as found on disk at the time of
// the call.
class Store {
 public:
  explicit Store(std::string prefix)
      : prefix_(std::move(prefix)), path_(prefix_ + "/system.reg") {}

  const std::string& prefix() const { return prefix_; }

  // The registry as it stands now; null when it cannot be read or is
  // malformed. A journal that another process left unfolded (it was
  // stopped first) is folded into the file first when that can be done at
  // once.
  std::shared_ptr<const SystemReg> Load() const {
    if (HasJournalOfOthers(path_)) {
      PrefixLock lock;
      std::string reason;
      if (lock.Take(prefix_, LockWaits{LockWaits().notice,
                                       std::chrono::milliseconds(0)}) ==
              kErrorSuccess &&
          Refusal(&reason) == kErrorSuccess) {
        FoldSystemRegJournal(path_);
      }
    }
    return LoadSystemReg(path_);
  }

  bool ReadOnly() const {
    struct stat file;
    return stat(path_.c_str(), &file) == 0 && IsReadOnly(file);
  }

  // Makes |change| and writes it, refusing while anything could make it
  // wrong or lost. Writers of this code serialize on a lock of the prefix
  // folder. A change that the store cannot make is said on standard error,
  // naming |what| was to be written and why not: the callers above the seam
  // go on without a word.
  uint32_t Change(const std::string& what, const RegChange& change) const {
    PrefixLock lock;
    std::string reason;
    uint32_t error = Locked(&lock, &reason);
    if (error == kErrorSuccess) error = Refusal(&reason);
    if (error == kErrorSuccess) {
      error = ChangeSystemReg(path_, change);
      if (error == kErrorSuccess) {
        Remember();
      } else if (error != kErrorFileNotFound) {
        reason = Failure(error, RegJournalPath(path_));
      }
    }
    if (!reason.empty()) Say(what + " not written", reason);
    return error;
  }

  // Refuses to open |what| for writing while system.reg is read-only, and
  // says so on standard error.
  uint32_t RefuseWriting(const std::string& what) const {
    Say(what + " not opened for writing", path_ + " is read-only");
    return kErrorAccessDenied;
  }

  // Writes the changes kept in the journal into system.reg itself; says
  // why not on standard error when it cannot.
  uint32_t Fold() const {
    PrefixLock lock;
    std::string reason;
    uint32_t error = Locked(&lock, &reason);
    if (error == kErrorSuccess) error = Refusal(&reason);
    if (error == kErrorSuccess) {
      error = FoldSystemRegJournal(path_);
      if (error != kErrorSuccess) reason = Failure(error, path_);
    }
    if (!reason.empty()) {
      Say("the changes kept in " + RegJournalPath(path_) +
              " not written into " + path_,
          reason);
    }
    return error;
  }

 private:
  // Takes the prefix's lock: kErrorSuccess, or the error with |reason|.
  uint32_t Locked(PrefixLock* lock, std::string* reason) const {
    const uint32_t error = lock->Take(prefix_);
    if (error == kErrorTimeout) {
      const auto limit = std::chrono::duration_cast<std::chrono::seconds>(
          LockWaits().give_up);
      *reason = "another process kept the prefix " + prefix_ +
                " locked for " + std::to_string(limit.count()) + " s";
    } else if (error != kErrorSuccess) {
      *reason = "the prefix folder " + prefix_ + " does not open";
    }
    return error;
  }

  // Why the store may not be written now (with the prefix's lock held):
  // kErrorSuccess when it may, or the error with |reason|.
  uint32_t Refusal(std::string* reason) const {
    if (LoadSystemReg(path_) == nullptr) {
      *reason = Failure(kErrorRegistryCorrupt, path_);
      return kErrorRegistryCorrupt;
    }
    if (ReadOnly()) {
      *reason = path_ + " is read-only";
      return kErrorAccessDenied;
    }
    if (WineServerRunning(prefix_)) {
      *reason = "a Wine server is running for the prefix " + prefix_;
      return kErrorSharingViolation;
    }
    return kErrorSuccess;
  }

  // The reason of |error| from writing |written| (errno holds the system's).
  std::string Failure(uint32_t error, const std::string& written) const {
    if (error == kErrorRegistryCorrupt) {
      return (JournalAtFault() ? RegJournalPath(path_) : path_) +
             " cannot be read or is not a registry file";
    }
    return "writing " + written + " failed: " + std::strerror(errno);
  }

  // Whether the store is malformed for its journal, system.reg itself
  // being missing or well-formed.
  bool JournalAtFault() const {
    std::ifstream file(path_, std::ios::binary);
    if (!file) return errno == ENOENT;
    std::ostringstream text;
    text << file.rdbuf();
    return SystemReg::Parse(text.str()).has_value();
  }

  static void Say(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "registry: %s: %s\n", what.c_str(), reason.c_str());
  }

  // Keeps the prefix for folding when the process ends.
  void Remember() const {
    std::lock_guard<std::mutex> hold(PendingMutex());
    // Made before the handler is registered, so that it lasts until the
    // handler has run.
    std::set<std::string>& pending = PendingPrefixes();
    static const bool registered = std::atexit(FoldAtExit) == 0;
    (void)registered;
    pending.insert(prefix_);
  }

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
    const std::string what =
        (name.empty() ? std::string("the default value")
                      : "the value \"" + std::string(name.c_str()) + "\"") +
        " of " + RootedPath(opened.path);
    return Store(opened.prefix)
        .Change(what, RegChange{RegChange::kSetValue, opened.path,
                                WideName(name), value, RegClock::now()});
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
    const bool exists = [&] {
      const std::shared_ptr<const SystemReg> reg = store.Load();
      return reg != nullptr && reg->HasKey(path);
    }();
    if (!exists && !create) return kErrorFileNotFound;
    if (read_only && (rights & kWriteRights) != 0)
      return store.RefuseWriting("the key " + RootedPath(path));
    if (!exists) {
      const uint32_t error = store.Change(
          "the key " + RootedPath(path),
          RegChange{RegChange::kAddKey, path, {}, {}, RegClock::now()});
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

void WritePendingRegistryChanges() {
  std::set<std::string> prefixes;
  {
    std::lock_guard<std::mutex> hold(PendingMutex());
    prefixes.swap(PendingPrefixes());
  }
  for (const std::string& prefix : prefixes) Store(prefix).Fold();
}

Registry& BackendRegistry() {
  static PrefixRegistry registry;
  return registry;
}

}  // namespace platform
