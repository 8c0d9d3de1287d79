// The arithmetic of SetFilePointer and GetFileSize for a file system that
// keeps a file's pointer and size itself (the stand-in, the tests' files):
// the 64-bit distance from the call's two halves, and the result told in
// halves again, with Win32's last error.
#pragma once

#include <cstdint>

namespace platform {

// |base| (the start, the current position or the end, as the call's method
// says) moved by SetFilePointer's |distance| and |high|. False when the new
// position would lie before the start (kErrorNegativeSeek) or past the
// largest position (kErrorInvalidParameter).
bool MoveFilePosition(uint64_t base, int32_t distance, const int32_t* high,
                      uint64_t* position);
// SetFilePointer's result for the new |position|: its low 32 bits, and its
// high 32 bits in *high when |high| is not null. Sets kErrorSuccess, which
// tells a low part of kInvalidSetFilePointer from a failure.
uint32_t TellFilePosition(uint64_t position, int32_t* high);
// GetFileSize's result for |size|, in the same way.
uint32_t TellFileSize(uint64_t size, uint32_t* high);

}  // namespace platform
