#include "platform/posix/registry/wine_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/posix/files/wine_paths.h"
#include "platform/registry.h"

namespace platform {
namespace {

// The folders below which a server for the prefix would work.
std::vector<std::string> ServerRoots(const std::string& prefix_folder) {
  std::vector<std::string> roots = {"/tmp/.wine-" +
                                    std::to_string(geteuid())};
  std::ifstream named(prefix_folder + "/wineserver");
  std::string name;
  if (std::getline(named, name) && !name.empty() &&
      name.find('/') == std::string::npos && name != "." && name != "..") {
    const char* temporary = std::getenv("TMPDIR");
    if (temporary != nullptr && *temporary != '\0') {
      roots.push_back(std::string(temporary) + "/" + name);
    }
    roots.push_back("/tmp/" + name);
  }
  return roots;
}

bool LockHeld(const std::string& lock_path) {
  const int fd = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return held;
}

}  // namespace

bool WineServerRunning(const std::string& prefix_folder) {
  struct stat prefix;
  if (stat(prefix_folder.c_str(), &prefix) != 0) return false;
  char server[64];
  std::snprintf(server, sizeof server, "/server-%" PRIx64 "-%" PRIx64 "/lock",
                static_cast<uint64_t>(prefix.st_dev),
                static_cast<uint64_t>(prefix.st_ino));
  for (const std::string& root : ServerRoots(prefix_folder)) {
    if (LockHeld(root + server)) return true;
  }
  return false;
}

bool RegistryHeld(std::string* why) {
  const std::string prefix = WinePrefix();
  if (!WineServerRunning(prefix)) return false;
  *why = "A Wine server is running on the prefix " + prefix +
         ": it would write its own copy of the registry over the values "
         "written now. Stop it with\n  WINEPREFIX='" + prefix +
         "' wineserver -k\nand start again.";
  return true;
}

}  // namespace platform
