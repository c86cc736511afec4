// Key input that never ends, through the real binary: a writer that keeps
// sending (yes, /dev/zero) never keeps the run alive, the keys it left are said
// as "more than", and a signal ends the run while such input pours in.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/child_process.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

// Writes everything, blocking; false once the reader is gone.
bool write_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// What the program's standard input gets: `first`, then `then` over and over
// until the program is gone. When signal_number is set, it is sent to the
// program once `signal_after` bytes of `then` have gone into the pipe, so that
// the program is reading that stream when it comes.
struct EndlessKeys {
  std::string first;
  std::string then;
  int signal_number = 0;
  std::size_t signal_after = 0;

  // Runs in the child before the exec: the writer is a process of its own that
  // holds nothing of the test's but its pipe.
  void operator()() const {
    int fds[2];
    if (pipe(fds) != 0) _exit(125);
    // A pipe far larger than a read, which one write refills: the program
    // never finds it empty, as it would not with a faster writer.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    std::string block;
    while (block.size() < (32 << 10)) block += then;
    // The keys and a first block are in the pipe before the program starts,
    // more than it counts, however late the writer comes to run: what fits in
    // any pipe, resized or not.
    if (!write_all(fds[1], first + block)) _exit(125);
    const pid_t program = getpid();
    if (fork() == 0) {
      for (int fd = 0; fd < 1024; ++fd) {
        if (fd != fds[1]) close(fd);
      }
      for (std::size_t sent = block.size();; sent += block.size()) {
        if (signal_number != 0 && sent >= signal_after && sent < signal_after + block.size()) {
          kill(program, signal_number);
        }
        if (!write_all(fds[1], block)) _exit(0);
      }
    }
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
  }
};

ChildOptions options_in(const TempFolder& folder) {
  ChildOptions o;
  o.folder = folder.path();
  o.timeout = std::chrono::milliseconds(10000);
  return o;
}

TEST(EndlessInput, ZerosEndTheRunWithTheReportAndAreCountedAsMoreThan) {
  TempFolder folder;
  ChildOptions o = options_in(folder);
  o.in_child = [] {
    const int zero = open("/dev/zero", O_RDONLY);
    dup2(zero, 0);
    close(zero);
  };
  const ChildResult r = run_tavrel(o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 68) << r.err;
  EXPECT_TRUE(is_report(r.out, "Device unavailable")) << r.out;
  EXPECT_NE(r.err.find("tavrel: more than "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" keys left unread: \\x00\\x00"), std::string::npos) << r.err;
}

TEST(EndlessInput, AWriterThatNeverStopsLetsAFinishedRunEnd) {
  TempFolder folder;
  folder.write("data.csv", "a,\"b\"\r\n");
  ChildOptions o = options_in(folder);
  o.in_child = EndlessKeys{"\rdata.csv\rout.txt\r", "y\n"};
  const ChildResult r = run_tavrel(o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\r\n");
  EXPECT_TRUE(r.err.starts_with("tavrel: more than ")) << r.err;
  EXPECT_NE(r.err.find(" keys left unread: y\\x0ay\\x0a"), std::string::npos) << r.err;
}

// Characters code page 437 lacks are no keys: the field waits on while they
// pour in, and a signal still ends the run by its number, with nothing said.
TEST(EndlessInput, ASignalEndsARunThatReadsInputGivingNoKeys) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    TempFolder folder;
    ChildOptions o = options_in(folder);
    o.environment = {"LC_ALL=C.UTF-8"};
    o.in_child = EndlessKeys{"\r", "\xE2\x82\xAC", signal_number, 1 << 20};  // the euro sign
    const ChildResult r = run_tavrel(o);
    ASSERT_FALSE(r.timed_out) << "signal " << signal_number;
    EXPECT_EQ(r.exit_code, 128 + signal_number);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace tavrel::testing
