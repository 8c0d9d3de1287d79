// The shell's shortcut object through the component layer (CoCreateInstance
// of the shell link, IPersistFile::Load, IShellLinkA::Resolve without user
// interface, IShellLinkA::GetPath). The component layer is never
// initialised by our programs, so creating the object fails there.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Loads the shortcut file |path| and stores its resolved target. Returns
// kSOk on success, else the failing call's HRESULT (kCoENotInitialized when
// the component layer is not initialised on this thread).
int32_t ResolveShellLink(const std::string& path, std::string* target);

}  // namespace platform
