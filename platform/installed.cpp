/*
 * Keeps one replaceable instance per seam interface: the getters return the installed object or
 * else the backend's, and the setters swap in another and return the one used before. The slots do
 * not own their objects, so an installed one must outlive its use.
 */
#include <atomic>

#include "platform/backend.h"

namespace platform {
namespace {

// One installed instance of a seam interface; null means the backend's.
template <typename Interface>
class Installed {
 public:
  // The pointer is loaded once, so that the null test and the dereference see the same value even
  // if another thread swaps it in between.
  Interface& Get(Interface& (*backend)()) {
    Interface* installed = installed_.load();
    return installed != nullptr ? *installed : backend();
  }
  // Null clears the slot. The result is not null even when nothing was installed, so a caller can
  // pass it back to restore the earlier state.
  Interface* Set(Interface* instance, Interface& (*backend)()) {
    Interface* previous = installed_.exchange(instance);
    return previous != nullptr ? previous : &backend();
  }

 private:
  std::atomic<Interface*> installed_{nullptr};
};

Installed<FileSystem> files;
Installed<Registry> registry;
Installed<Dialog> dialogs;
Installed<Processes> programs;
Installed<Console> console;

}  // namespace

FileSystem& Files() { return files.Get(BackendFiles); }
FileSystem* SetFiles(FileSystem* f) { return files.Set(f, BackendFiles); }
Registry& LocalMachine() { return registry.Get(BackendRegistry); }
Registry* SetLocalMachine(Registry* r) {
  return registry.Set(r, BackendRegistry);
}
Dialog& Dialogs() { return dialogs.Get(BackendDialogs); }
Dialog* SetDialogs(Dialog* d) { return dialogs.Set(d, BackendDialogs); }
Processes& Programs() { return programs.Get(BackendPrograms); }
Processes* SetPrograms(Processes* p) {
  return programs.Set(p, BackendPrograms);
}
Console& Consoles() { return console.Get(BackendConsole); }
Console* SetConsoles(Console* c) { return console.Set(c, BackendConsole); }

}  // namespace platform
