// Copying bytes and whole files the way the kernel does it fastest.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Copies everything from the current offset of |from| to the end onto |to|
// with copy_file_range, falling back to read and write where the kernel
// cannot copy between the two files. Returns 0, or the errno of the failure.
int CopyFileContents(int from, int to);

// Places a copy of the open file |from| (whose status is |from_status|) at
// |target|, with the same permission bits and modification time. The copy
// is made in a new file beside |target| and renamed onto it when complete,
// so a failure leaves |target| as it was. With |replace| false an existing
// |target| is kept and the result is EEXIST. Returns 0 or an errno value.
int PlaceCopy(int from, const struct stat& from_status,
              const std::string& target, bool replace);

}  // namespace platform
