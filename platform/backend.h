// What each backend (posix/, win32/) defines: its own instance of every seam
// interface, alive for the whole process.
#pragma once

#include "platform/console.h"
#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace platform {

FileSystem& BackendFiles();
Registry& BackendRegistry();
Dialog& BackendDialogs();
Processes& BackendPrograms();
Console& BackendConsole();

}  // namespace platform
