#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/console/terminal_text.h"
#include "tools/updatecheck/preview.h"
#include "tools/updatecheck/preview_command.h"

namespace updatecheck {
namespace {

constexpr int kNoPreview = 2;

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

int PreviewCommand(const std::string& prefix, const std::string& package,
                   bool answer_yes) {
  if (!IsFolder(prefix)) {
    std::fprintf(stderr,
                 "updatecheck: the prefix %s does not exist: name the folder "
                 "of a Wine prefix with the game installed\n",
                 prefix.c_str());
    return kNoPreview;
  }
  // Every Wine prefix has its registry file and its drives' folder: a
  // folder with neither is another one, often the package named first.
  if (!Exists(prefix + "/system.reg") && !Exists(prefix + "/dosdevices")) {
    std::fprintf(stderr,
                 "updatecheck: %s is no Wine prefix: it has neither "
                 "system.reg nor dosdevices; name the folder of a Wine prefix "
                 "with the game installed\n",
                 prefix.c_str());
    return kNoPreview;
  }
  // The stand-in finds drives and the registry in the prefix named by
  // WINEPREFIX, as Wine does; patchcon, run to check its patches, too. A
  // relative prefix is taken from the folder where the command started.
  char* absolute = realpath(prefix.c_str(), nullptr);
  setenv("WINEPREFIX", absolute, 1);
  std::free(absolute);
  // updater runs in its package folder, which its script's paths start
  // from.
  if (!package.empty() && chdir(package.c_str()) != 0) {
    std::fprintf(stderr, "updatecheck: cannot open the package folder %s: %s\n",
                 package.c_str(), std::strerror(errno));
    return kNoPreview;
  }
  PreviewOptions options;
  options.answer_yes = answer_yes;
  options.utf8_output = platform::IsUtf8Terminal(STDOUT_FILENO);
  return PreviewUpdate(options, stdout);
}

}  // namespace updatecheck
