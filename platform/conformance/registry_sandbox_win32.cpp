#include <windows.h>

#include <atomic>
#include <string>

#include "platform/conformance/registry_sandbox.h"

namespace platform {

RegistrySandbox::RegistrySandbox() {
  static std::atomic<int> count{0};
  root_ = "Software\\Conformance Test " + std::to_string(GetCurrentProcessId()) +
          "-" + std::to_string(++count);
}

RegistrySandbox::~RegistrySandbox() {
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, root_.c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
}

// Key security is left to the system's administrators; a test cannot make
// HKEY_LOCAL_MACHINE read-only for itself.
bool RegistrySandbox::MakeStoreReadOnly() { return false; }

}  // namespace platform
