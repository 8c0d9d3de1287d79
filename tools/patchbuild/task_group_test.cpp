#include "tools/patchbuild/task_group.h"

#include <gtest/gtest.h>

#include <new>

namespace patchbuild {
namespace {

// Running out of memory on a helper thread reaches the caller, which can
// clean up and tell it, instead of ending the program.
TEST(TaskGroupTest, TheExceptionOfATaskOnAThreadOfItsOwnReachesWait) {
  ThreadBudget budget(2);
  TaskGroup group(budget);
  bool other_ran = false;
  group.Run([] { throw std::bad_alloc(); });
  group.Run([&] { other_ran = true; });
  EXPECT_THROW(group.Wait(), std::bad_alloc);
  EXPECT_TRUE(other_ran);
  // Thrown once: the group goes on.
  group.Run([] {});
  EXPECT_NO_THROW(group.Wait());
}

}  // namespace
}  // namespace patchbuild
