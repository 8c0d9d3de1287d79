#include "platform/posix/files/side_by_side.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

void RunSideBySide(size_t count, size_t threads,
                   const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  const auto take = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads && t < count; ++t) {
    try {
      helpers.emplace_back(take);
    } catch (const std::system_error&) {
      break;  // the threads started so far and the caller's share the rest
    }
  }
  take();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace platform
