#include "platform/posix/console/console_control.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct ControlSignal {
  int signal;
  uint32_t event;
};

constexpr ControlSignal kControlSignals[] = {
    {SIGINT, kCtrlCEvent},
    {SIGQUIT, kCtrlBreakEvent},
    {SIGHUP, kCtrlCloseEvent},
    {SIGTERM, kCtrlShutdownEvent},
};

// Written by the signal handler, read by the dispatch thread: one byte, the
// signal number, per signal.
int notify_write_fd = -1;
std::atomic<uint32_t> arrived{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free,
              "the signal handler needs a lock-free counter");
// A terminal closes once: its SIGHUP and a read that saw the hangup first
// are one close event. |close_counted| is set once that event is in
// |arrived| (or could not be sent), so that a reader who finds it noted
// by another thread can wait for it.
std::atomic<bool> close_noted{false};
std::atomic<bool> close_counted{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the signal handler needs a lock-free flag");

void Note(int signal) {
  if (signal == SIGHUP && close_noted.exchange(true)) return;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (write(notify_write_fd, &number, 1) == 1) arrived.fetch_add(1);
  if (signal == SIGHUP) close_counted.store(true);
}

extern "C" void NoteControlSignal(int signal) {
  const int saved_errno = errno;
  Note(signal);
  errno = saved_errno;
}

sigset_t ControlSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const ControlSignal& control : kControlSignals)
    sigaddset(&set, control.signal);
  return set;
}

class Dispatcher {
 public:
  bool Add(CtrlHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ && !Start()) return false;
    handlers_.push_back(handler);
    return true;
  }

  bool Remove(CtrlHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find(handlers_.rbegin(), handlers_.rend(), handler);
    if (found == handlers_.rend()) return false;
    handlers_.erase(std::next(found).base());
    return true;
  }

  bool started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

  void WaitFor(uint32_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    dispatched_changed_.wait(lock, [&] {
      return static_cast<int32_t>(dispatched_ - count) >= 0;
    });
  }

 private:
  // Called with mutex_ held, once.
  bool Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);  // the signal handler never blocks
    notify_write_fd = fds[1];
    // The dispatch thread starts with the control signals blocked, so that
    // they interrupt the other threads' waits, not its own.
    const sigset_t set = ControlSignalSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    std::thread(&Dispatcher::Run, this, fds[0]).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    struct sigaction action = {};
    action.sa_handler = NoteControlSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a waiting read returns EINTR
    for (const ControlSignal& control : kControlSignals)
      sigaction(control.signal, &action, nullptr);
    started_ = true;
    return true;
  }

  void Run(int notify_read_fd) {
    for (;;) {
      unsigned char number = 0;
      const ssize_t got = read(notify_read_fd, &number, 1);
      if (got != 1) {
        if (got < 0 && errno == EINTR) continue;
        return;
      }
      Dispatch(number);
      std::lock_guard<std::mutex> lock(mutex_);
      ++dispatched_;
      dispatched_changed_.notify_all();
    }
  }

  void Dispatch(int signal) {
    std::vector<CtrlHandler> handlers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handlers = handlers_;
    }
    uint32_t event = 0;
    for (const ControlSignal& control : kControlSignals)
      if (control.signal == signal) event = control.event;
    for (auto handler = handlers.rbegin(); handler != handlers.rend();
         ++handler) {
      if ((*handler)(event)) return;
    }
    // Nobody took the event: the signal's own default action.
    DefaultAction(signal);
  }

  static void DefaultAction(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    kill(getpid(), signal);
  }

  std::mutex mutex_;
  std::condition_variable dispatched_changed_;
  std::vector<CtrlHandler> handlers_;
  bool started_ = false;
  uint32_t dispatched_ = 0;
};

Dispatcher& TheDispatcher() {
  static Dispatcher* dispatcher = new Dispatcher;  // outlives its thread
  return *dispatcher;
}

}  // namespace

bool AddControlHandler(CtrlHandler handler) {
  return TheDispatcher().Add(handler);
}

bool RemoveControlHandler(CtrlHandler handler) {
  return TheDispatcher().Remove(handler);
}

uint32_t ControlSignalsArrived() { return arrived.load(); }

bool NoteTerminalClosed() {
  if (!TheDispatcher().started()) return false;
  Note(SIGHUP);
  // The SIGHUP may be in its handler on another thread right now.
  while (!close_counted.load()) std::this_thread::yield();
  return true;
}

void WaitForControlHandlers() { TheDispatcher().WaitFor(arrived.load()); }

}  // namespace platform
