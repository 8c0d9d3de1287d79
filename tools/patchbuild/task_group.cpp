#include "tools/patchbuild/task_group.h"

#include <atomic>
#include <system_error>
#include <utility>

namespace patchbuild {

bool ThreadBudget::Take() {
  unsigned spare = spare_.load();
  // A failed exchange reloads spare, so the loop retries with the current count and cannot go
  // below zero.
  while (spare > 0)
    if (spare_.compare_exchange_weak(spare, spare - 1)) return true;
  return false;
}

void TaskGroup::Run(std::function<void()> task) {
  if (!budget_.Take()) {
    task();
    return;
  }
  try {
    running_.emplace_back([this, task] {
      try {
        task();
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      budget_.Give();
    });
  } catch (const std::system_error&) {  // no thread to be had: here, then
    budget_.Give();
    task();
  }
}

void TaskGroup::Wait() {
  Join();
  std::exception_ptr failure;
  std::swap(failure, failure_);
  if (failure) std::rethrow_exception(failure);
}

void TaskGroup::Join() {
  for (std::thread& t : running_) t.join();
  running_.clear();
}

deltaeng::ParallelFor ParallelOn(ThreadBudget& budget) {
  return [&budget](size_t count, const std::function<void(size_t)>& task) {
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i = next++; i < count; i = next++) task(i);
    };
    TaskGroup group(budget);
    for (size_t helpers = 1; helpers < count && next < count; ++helpers) group.Run(work);
    work();
    group.Wait();
  };
}

unsigned DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace patchbuild
