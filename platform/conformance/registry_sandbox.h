// A part of HKEY_LOCAL_MACHINE that a registry test has to itself and that
// is gone after it: on the stand-in a fresh prefix of its own, on Windows a
// key of a unique name below Software, removed with all below it.
#pragma once

#include <string>

namespace platform {

class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // The test's key path below HKEY_LOCAL_MACHINE; it does not exist yet.
  const std::string& root() const { return root_; }

  // Makes the test's key read-only for this user: on the stand-in the whole
  // store (system.reg without write permission), on Windows the key itself
  // (a DACL that lets everyone read it but change nothing). False when that
  // fails.
  bool MakeReadOnly();

 private:
  std::string root_;
  std::string folder_;
};

}  // namespace platform
