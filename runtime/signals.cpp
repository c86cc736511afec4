/*
 * Signal handlers only record the signal and write a byte to a pipe; ordinary code polls or waits
 * on that pipe, then acts through check_signals.
 */
#include "runtime/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/fatal.hpp"

namespace tavrel {
namespace {

std::atomic<int> arrived{0};
int wake_pipe[2] = {-1, -1};

extern "C" void note_signal(int signal_number) {
  const int saved_errno = errno;
  int expected = 0;
  // Only the first signal is kept: SIGTERM after SIGINT finds a nonzero value and changes nothing.
  arrived.compare_exchange_strong(expected, signal_number);
  if (wake_pipe[1] >= 0) {
    // The pipe is non-blocking, so a full one drops the byte instead of hanging the handler.
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], "s", 1);
  }
  errno = saved_errno;
}

}  // namespace

void install_signal_handlers() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait must come back with EINTR
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int pending_signal() { return arrived.load(); }

int signal_wake_fd() { return wake_pipe[0]; }

void check_signals() {
  if (int s = pending_signal()) end_on_signal(s);
}

}  // namespace tavrel
