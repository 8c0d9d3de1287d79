/*
 * A task runs on a new thread while the budget has one, otherwise at once on the caller, before
 * Run returns.
 */
#include "tools/patchbuild/task_group.h"

#include <system_error>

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
      task();
      budget_.Give();
    });
  } catch (const std::system_error&) {  // no thread to be had: here, then
    budget_.Give();
    task();
  }
}

void TaskGroup::Wait() {
  for (std::thread& t : running_) t.join();
  running_.clear();
}

unsigned DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace patchbuild
