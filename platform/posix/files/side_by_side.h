// Work that waits on the system more than on the processor, spread over a
// few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Runs work(i) for every i below |count|, on up to |threads| threads at
// once, the caller's among them; on the caller's alone when no other
// thread can be started. Returns when every call has returned. |work| is
// called from several threads at a time and must be safe for that.
void RunSideBySide(size_t count, size_t threads,
                   const std::function<void(size_t)>& work);

}  // namespace platform
