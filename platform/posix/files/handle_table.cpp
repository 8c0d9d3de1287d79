#include "platform/posix/files/handle_table.h"

#include <atomic>

namespace platform {

Handle NewHandleNumber() {
  // Multiples of four from 0x100 on, as Windows hands out its handles.
  static std::atomic<Handle> next{0x100};
  return next.fetch_add(4);
}

}  // namespace platform
