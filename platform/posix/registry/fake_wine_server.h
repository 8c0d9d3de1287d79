// A stand-in for a running Wine server in tests: a child process that holds
// the write lock of a server folder for a prefix, as the server does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

class FakeWineServer {
 public:
  // Works below /tmp/.wine-<uid>, as upstream Wine does, or, given a
  // |debian_name|, below $TMPDIR/<debian_name> (/tmp without TMPDIR), named
  // in the prefix's file "wineserver", as Debian's Wine does.
  explicit FakeWineServer(const std::string& prefix,
                          const std::string& debian_name = "") {
    const char* temporary = getenv("TMPDIR");
    root_ = debian_name.empty() ? "/tmp/.wine-" + std::to_string(geteuid())
            : temporary != nullptr && *temporary != '\0'
                ? std::string(temporary) + "/" + debian_name
                : "/tmp/" + debian_name;
    if (!debian_name.empty()) {
      FILE* name = std::fopen((prefix + "/wineserver").c_str(), "w");
      std::fputs(debian_name.c_str(), name);
      std::fclose(name);
    }
    // The folder of upstream Wine stays, as Wine leaves it, since other
    // programs may be using it; a test's own is removed.
    mkdir(root_.c_str(), 0700);
    own_root_ = !debian_name.empty();
    struct stat folder;
    stat(prefix.c_str(), &folder);
    char name[64];
    std::snprintf(name, sizeof name, "/server-%" PRIx64 "-%" PRIx64,
                  static_cast<uint64_t>(folder.st_dev),
                  static_cast<uint64_t>(folder.st_ino));
    server_ = root_ + name;
    mkdir(server_.c_str(), 0700);
    Start();
  }

  ~FakeWineServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(own_root_ ? root_ : server_, ignored);
  }

  // Starts holding the lock, once the child has taken it.
  void Start() {
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      const int fd = open((server_ + "/lock").c_str(), O_CREAT | O_WRONLY, 0600);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    if (read(ready[0], &byte, 1) != 1) child_ = -1;
    close(ready[0]);
  }

  // Ends the server; its folder stays, as a server that exited leaves it.
  void Stop() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  std::string root_;
  std::string server_;
  bool own_root_ = false;
  pid_t child_ = -1;
};

}  // namespace platform
