// Replaces a file's contents in one step: the new contents go to a new file
// in the same folder, which is flushed to disk and then renamed over the old
// one, so that a reader, a crash or a kill sees the old file or the new one
// and never a part of either.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class ReplaceStep { kCreate, kWrite, kSync, kRename };

// Called before each step; returning true makes the step fail as an I/O
// error would. Tests use it to show what a failure at each step leaves.
using ReplaceFault = std::function<bool(ReplaceStep)>;

// Returns kErrorSuccess or a Win32 error number, with errno then holding the
// system's reason. The new file keeps the old file's mode and owner; without
// an old file it is made with mode 0644. On failure the old file is left as
// it was and the new one is removed.
//
// When |path| is a symbolic link (or a chain of them), the file it leads to
// is replaced, in that file's folder, and the link stays.
//
// The new file is the hidden ".NAME.XXXXXX" beside the file, locked (flock)
// by its writer until it is renamed. A writer killed meanwhile leaves it
// behind; each call first removes such leftovers of the same file whose lock
// nobody holds, and never a live writer's.
uint32_t ReplaceFileContents(const std::string& path,
                             std::string_view contents,
                             const ReplaceFault& fault = {});

}  // namespace platform
