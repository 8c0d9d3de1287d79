// The one place where errno values of failed system calls become Win32
// error numbers.
#pragma once

#include <cstdint>

namespace platform {

// The Win32 error number for |error| (an errno value). ENOENT becomes
// kErrorFileNotFound: a caller that knows the folder itself is missing
// reports kErrorPathNotFound instead.
uint32_t ErrorFromErrno(int error);

// SetLastError(ErrorFromErrno(error)); returns false for use in a return.
bool FailWithErrno(int error);
// SetLastError(error); returns false.
bool Fail(uint32_t error);

}  // namespace platform
