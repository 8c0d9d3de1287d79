#include "platform/posix/loaded_system_reg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {
namespace {

using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long>;

struct Loaded {
  FileIdentity identity;
  std::shared_ptr<const SystemReg> reg;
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

}  // namespace

std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, Loaded> loaded;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return nullptr;
    return std::make_shared<const SystemReg>(SystemReg::Empty());
  }
  struct stat file;
  if (fstat(fd, &file) != 0) {
    close(fd);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(mutex);
  const auto found = loaded.find(path);
  if (found != loaded.end() && found->second.identity == IdentityOf(file)) {
    close(fd);
    return found->second.reg;
  }
  std::string text;
  const bool read = ReadAll(fd, &text);
  close(fd);
  if (!read) return nullptr;
  std::optional<SystemReg> parsed = SystemReg::Parse(text);
  std::shared_ptr<const SystemReg> reg;
  if (parsed) reg = std::make_shared<const SystemReg>(std::move(*parsed));
  loaded[path] = Loaded{IdentityOf(file), reg};
  return reg;
}

}  // namespace platform
