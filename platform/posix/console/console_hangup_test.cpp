#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/last_error.h"
#include "platform/posix/console/console_control.h"

namespace platform {
namespace {

std::atomic<bool> close_taken{false};

// A handler that takes its time, as one on a loaded machine may.
bool TakeCloseSlowly(uint32_t event) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (event == kCtrlCloseEvent) close_taken = true;
  return true;
}

// The process becomes a session whose controlling terminal, on standard
// input, hangs up before any read begins: its SIGHUP is in before the read
// looks. The read still ends as the close event, after the handler ran.
TEST(ConsoleHangupDeathTest, AReadAfterTheHangupEndsOnceTheCloseHandlerRan) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
            setsid() < 0)
          _exit(10);
        const int terminal = open(ptsname(master), O_RDWR);
        if (terminal < 0 || dup2(terminal, 0) != 0) _exit(11);
        if (!AddControlHandler(TakeCloseSlowly)) _exit(12);
        close(master);  // the window closes: SIGHUP on return
        if (ControlSignalsArrived() == 0) _exit(13);
        const int c = Consoles().ReadStandardInputChar();
        if (c != EOF) _exit(14);
        if (!close_taken) _exit(15);
        _exit(GetLastError() == kErrorOperationAborted ? 0 : 16);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
