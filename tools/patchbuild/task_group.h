// Runs independent pieces of work side by side on a shared number of
// threads. A task given to a group starts on a thread of its own when the
// budget has one to spare, and on the calling thread otherwise, so that
// the groups drawing on one budget never run more threads at once than
// the budget allows, the callers included. With a budget of one thread
// everything runs in the order given. Tasks must not touch what another
// task of the group or the caller uses before Wait.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "deltaeng/encode/block_stream_writer.h"

namespace patchbuild {

class ThreadBudget {
 public:
  // |threads| at most, the calling thread among them.
  explicit ThreadBudget(unsigned threads) : spare_(threads > 1 ? threads - 1 : 0) {}

  // Takes a spare thread; false when none is left.
  bool Take();
  void Give() { ++spare_; }

 private:
  std::atomic<unsigned> spare_;
};

class TaskGroup {
 public:
  explicit TaskGroup(ThreadBudget& budget) : budget_(budget) {}
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup() { Join(); }

  void Run(std::function<void()> task);

  // Returns once every task given so far has ended; throws again the
  // first exception that a task on a thread of its own ended with (out of
  // memory, say), which else would end the program.
  void Wait();

 private:
  void Join();

  ThreadBudget& budget_;
  std::vector<std::thread> running_;
  std::mutex mutex_;
  std::exception_ptr failure_;  // under |mutex_|
};

// Runs the tasks of a ParallelFor on |budget|'s threads, the caller's among
// them.
deltaeng::ParallelFor ParallelOn(ThreadBudget& budget);

// The number of threads to work with when none is asked for: one per
// processor core, or one when that is not known.
unsigned DefaultThreads();

}  // namespace patchbuild
