// The signals' note, in a child of its own so that the test process keeps its
// own handlers: the first signal that ends the run is the one it ends by.
#include "runtime/posix/interruptions.hpp"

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

}  // namespace
}  // namespace tavrel
