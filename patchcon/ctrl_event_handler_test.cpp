/*
 * Checks the answer and the flag together for accepted event numbers, the gaps between them and
 * values beyond.
 */
#include "patchcon/ctrl_event_handler.h"

#include <gtest/gtest.h>

#include "patchcon/program_state.h"

namespace patchcon {
namespace {

TEST(CtrlEventHandlerTest, TakesTheUsersAbortEventsOnly) {
  const struct {
    uint32_t event;
    bool taken;
  } cases[] = {{0, true},  {1, true},  {2, true},  {3, false}, {4, false},
               {5, true},  {6, true},  {7, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    // The handler never clears the flag, so event 3 would otherwise see the one set by event 2.
    abortRequested = false;
    EXPECT_EQ(c.taken, CtrlEventHandler(c.event)) << c.event;
    EXPECT_EQ(c.taken, abortRequested.load()) << c.event;
  }
  abortRequested = false;
}

}  // namespace
}  // namespace patchcon
