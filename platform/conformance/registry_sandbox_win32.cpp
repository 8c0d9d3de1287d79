/*
 * Reserves a key path that differs per process and per instance, and locks or unlocks that key by
 * replacing its DACL. The constructor only composes the name, so MakeReadOnly returns false until
 * the test has created the key. The destructor lifts the lock before it deletes the key.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/conformance/registry_sandbox.h"

namespace platform {
namespace {

// Sets the DACL of |path|: with |deny_changes| everyone may read but not
// change the key; without, a null DACL gives everyone every right.
bool SetKeyDacl(const std::string& path, bool deny_changes) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  alignas(DWORD) BYTE acl_buffer[256];
  ACL* acl = reinterpret_cast<ACL*>(acl_buffer);
  SECURITY_DESCRIPTOR descriptor;
  // The deny entry goes in before the allow entry because Windows checks entries in order;
  // reversed, KEY_ALL_ACCESS would grant the writes first. WRITE_DAC is not denied, so a locked
  // key can still be opened here to unlock it.
  bool done =
      AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0,
                               0, &everyone) &&
      InitializeAcl(acl, sizeof acl_buffer, ACL_REVISION) &&
      AddAccessDeniedAce(acl, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                         everyone) &&
      AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone) &&
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&descriptor, TRUE, deny_changes ? acl : nullptr,
                                FALSE) &&
      RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) ==
          ERROR_SUCCESS;
  if (everyone != nullptr) FreeSid(everyone);
  RegCloseKey(key);
  return done;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
  static std::atomic<int> count{0};
  // The second sandbox of process 1234 gets "Software\Conformance Test 1234-2".
  root_ = "Software\\Conformance Test " + std::to_string(GetCurrentProcessId()) +
          "-" + std::to_string(++count);
}

RegistrySandbox::~RegistrySandbox() {
  SetKeyDacl(root_, false);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, root_.c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
}

bool RegistrySandbox::MakeReadOnly() { return SetKeyDacl(root_, true); }

}  // namespace platform
