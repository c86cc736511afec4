// The signals' note, in a child of its own so that the test process keeps its
// own handlers: the first signal that ends the run is the one it ends by.
#include "runtime/posix/interruptions.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace tavrel {
namespace {

// The exit code of a child that installs the handlers, raises the signals in
// turn and exits with what was noted.
int noted_after(std::initializer_list<int> signals) {
  const pid_t pid = fork();
  if (pid == 0) {
    install_interruptions();
    for (const int s : signals) raise(s);
    _exit(pending_interruption());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Interruptions, TheFirstSignalIsTheOneTheRunEndsBy) {
  EXPECT_EQ(noted_after({}), 0);
  EXPECT_EQ(noted_after({SIGTERM}), SIGTERM);
  EXPECT_EQ(noted_after({SIGTERM, SIGINT}), SIGTERM);
  EXPECT_EQ(noted_after({SIGHUP, SIGTERM, SIGUSR1}), SIGHUP);
  EXPECT_EQ(noted_after({SIGRTMIN, SIGINT}), SIGRTMIN);
}

// Whether the wake descriptor is readable now, without waiting.
bool wakes(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// A continue wakes the key wait as a signal that ends the run does, so that a
// picture drawn while the program was stopped is drawn again; it ends nothing.
// 1: asleep before it, 2: awake after it, 4: asleep again once taken, 8: one
// that came before the descriptor was made wakes its first wait.
int continue_wakes() {
  const pid_t pid = fork();
  if (pid == 0) {
    install_interruptions();
    raise(SIGCONT);
    const int fd = signal_wake_fd();
    int seen = wakes(fd) ? 8 : 0;
    take_signal_wakes();
    seen |= wakes(fd) ? 0 : 1;
    raise(SIGCONT);
    seen |= wakes(fd) ? 2 : 0;
    take_signal_wakes();
    seen |= wakes(fd) ? 0 : 4;
    _exit(pending_interruption() == 0 ? seen : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Interruptions, AContinueWakesTheKeyWaitAndEndsNothing) {
  EXPECT_EQ(continue_wakes(), 1 | 2 | 4 | 8);
}

}  // namespace
}  // namespace tavrel
