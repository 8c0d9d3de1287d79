#include "platform/posix/console/console_control.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

std::atomic<int> events_seen{0};
std::atomic<uint32_t> last_event{0xFFFFFFFFu};
std::atomic<bool> handler_on_main_thread{false};
std::thread::id main_thread;

bool TakeEvent(uint32_t event) {
  last_event = event;
  handler_on_main_thread = std::this_thread::get_id() == main_thread;
  ++events_seen;
  return true;
}

bool DeclineEvent(uint32_t) { return false; }

TEST(ControlEventsTest, SignalsReachTheHandlerOnAThreadOfItsOwn) {
  main_thread = std::this_thread::get_id();
  ASSERT_TRUE(AddControlHandler(TakeEvent));
  // One that declines, added last, is asked first; the event goes on.
  ASSERT_TRUE(AddControlHandler(DeclineEvent));
  const struct {
    int signal;
    uint32_t event;
  } cases[] = {{SIGINT, kCtrlCEvent},
               {SIGQUIT, kCtrlBreakEvent},
               {SIGHUP, kCtrlCloseEvent},
               {SIGTERM, kCtrlShutdownEvent}};
  for (const auto& control : cases) {
    const int seen_before = events_seen;
    raise(control.signal);
    WaitForControlHandlers();
    EXPECT_EQ(seen_before + 1, events_seen) << control.signal;
    EXPECT_EQ(control.event, last_event) << control.signal;
    EXPECT_FALSE(handler_on_main_thread);
  }
  EXPECT_TRUE(RemoveControlHandler(DeclineEvent));
  EXPECT_TRUE(RemoveControlHandler(TakeEvent));
  EXPECT_FALSE(RemoveControlHandler(TakeEvent));
}

TEST(ControlEventsDeathTest, AnEventThatNobodyTakesEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddControlHandler(DeclineEvent);
        raise(SIGTERM);
        WaitForControlHandlers();
        pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace platform
