// The calling thread's last error, as Win32's GetLastError and SetLastError
// keep it. Every seam call that fails sets it to a Win32 error number.
#pragma once

#include <cstdint>

namespace platform {

uint32_t GetLastError();
void SetLastError(uint32_t error);

}  // namespace platform
