// Handles of the stand-in: numbers standing for objects the process holds
// open (files, folder searches). Numbers are unique across all tables of the
// process, never 0 or kInvalidHandle, and never reused.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "platform/win32_values.h"

namespace platform {

Handle NewHandleNumber();

template <typename Object>
class HandleTable {
 public:
  Handle Add(Object object) {
    std::lock_guard<std::mutex> lock(mutex_);
    Handle handle = NewHandleNumber();
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // Calls |use| with the object of |handle| while no other thread can
  // change the table; false when |handle| is not in the table.
  template <typename Use>
  bool With(Handle handle, Use use) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = objects_.find(handle);
    if (found == objects_.end()) return false;
    use(found->second);
    return true;
  }

  // Takes the object of |handle| out of the table.
  bool Remove(Handle handle, Object* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = objects_.find(handle);
    if (found == objects_.end()) return false;
    *object = std::move(found->second);
    objects_.erase(found);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<Handle, Object> objects_;
};

}  // namespace platform
