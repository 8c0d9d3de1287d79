#include "platform/posix/loaded_system_reg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/posix/replace_file.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long>;

struct Loaded {
  FileIdentity identity;
  std::shared_ptr<SystemReg> reg;  // null: malformed
};

FileIdentity IdentityOf(const struct stat& file) {
  return {file.st_dev, file.st_ino, file.st_size, file.st_ctim.tv_sec,
          file.st_ctim.tv_nsec};
}

bool ReadAll(int fd, std::string* text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno != EINTR) return false;
    if (got > 0) text->append(buffer, static_cast<size_t>(got));
  }
}

std::mutex& LoadedMutex() {
  static std::mutex mutex;
  return mutex;
}

// The files parsed so far, by path; guarded by LoadedMutex().
std::map<std::string, Loaded>& LoadedFiles() {
  static std::map<std::string, Loaded> loaded;
  return loaded;
}

// The file at |path| as parsed now, as LoadSystemReg says; false when it
// cannot be read. The caller holds LoadedMutex().
bool LoadLocked(const std::string& path, std::shared_ptr<SystemReg>* reg) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return false;
    *reg = std::make_shared<SystemReg>(SystemReg::Empty());
    return true;
  }
  struct stat file;
  if (fstat(fd, &file) != 0) {
    close(fd);
    return false;
  }
  std::map<std::string, Loaded>& loaded = LoadedFiles();
  const auto found = loaded.find(path);
  if (found != loaded.end() && found->second.identity == IdentityOf(file)) {
    close(fd);
    *reg = found->second.reg;
    return true;
  }
  std::string text;
  const bool read = ReadAll(fd, &text);
  close(fd);
  if (!read) return false;
  std::optional<SystemReg> parsed = SystemReg::Parse(text);
  reg->reset();
  if (parsed) *reg = std::make_shared<SystemReg>(std::move(*parsed));
  loaded[path] = Loaded{IdentityOf(file), *reg};
  return true;
}

}  // namespace

std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path) {
  std::lock_guard<std::mutex> hold(LoadedMutex());
  std::shared_ptr<SystemReg> reg;
  if (!LoadLocked(path, &reg)) return nullptr;
  return reg;
}

uint32_t EditSystemReg(const std::string& path,
                       const std::function<uint32_t(SystemReg*)>& edit) {
  std::lock_guard<std::mutex> hold(LoadedMutex());
  std::shared_ptr<SystemReg> reg;
  if (!LoadLocked(path, &reg) || reg == nullptr) return kErrorRegistryCorrupt;
  // The kept copy is edited in place unless a reader still holds it. It is
  // set aside meanwhile and kept again only once it is what the file holds.
  std::map<std::string, Loaded>& loaded = LoadedFiles();
  const auto kept = loaded.find(path);
  std::optional<Loaded> set_aside;
  if (kept != loaded.end()) {
    set_aside = std::move(kept->second);
    loaded.erase(kept);
  }
  std::shared_ptr<SystemReg> edited =
      reg.use_count() > (set_aside ? 2 : 1) ? std::make_shared<SystemReg>(*reg)
                                            : reg;
  uint32_t error = edit(edited.get());
  if (error != kErrorSuccess) {
    if (set_aside) loaded[path] = std::move(*set_aside);  // left unchanged
    return error;
  }
  error = ReplaceFileContents(path, edited->Text());
  if (error != kErrorSuccess) return error;
  struct stat file;
  if (stat(path.c_str(), &file) == 0) {
    loaded[path] = Loaded{IdentityOf(file), std::move(edited)};
  }
  return kErrorSuccess;
}

}  // namespace platform
