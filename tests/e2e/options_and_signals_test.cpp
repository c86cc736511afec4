// Through the real binary: an option whose output cannot be written fails, a
// signal ends an option's blocked write, and a signal the parent ignores
// (nohup's SIGHUP) stays ignored during a run.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/child_process.hpp"
#include "tests/process_state.hpp"

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

int count_lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(OptionOutput, ThatCannotBeWrittenExitsOneWithOneLine) {
  TempFolder folder;
  folder.write("data.csv", "");
  const std::function<void()> full_disk = [] {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
  };
  // A pipe whose reader is gone, with SIGPIPE ignored as the parent left it.
  const std::function<void()> closed_pipe = [] {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    close(fds[0]);
    dup2(fds[1], 1);
    signal(SIGPIPE, SIG_IGN);
  };
  for (const char* option : {"--names", "--help", "--version"}) {
    for (const auto& into : {full_disk, closed_pipe}) {
      ChildOptions o;
      o.folder = folder.path();
      o.arguments = {option};
      o.in_child = into;
      const auto r = run_tavrel(o);
      EXPECT_EQ(r.exit_code, 1) << option;
      EXPECT_EQ(count_lines(r.err), 1) << option << ": " << r.err;
      EXPECT_EQ(r.err.rfind("tavrel: ", 0), 0u) << r.err;
    }
  }
}

// The program started with standard input from a pipe the test holds open,
// standard output into one nobody reads and standard error into a file beside
// the start folder, a signal set to be ignored first.
struct Child {
  pid_t pid = -1;
  int keys = -1;
  int output = -1;
  std::string error_file;

  Child(const TempFolder& folder, std::vector<std::string> arguments, int ignored = 0) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string binary = tavrel_binary().string();
    error_file = folder.path().string() + ".err";
    arguments.insert(arguments.begin(), "tavrel");
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      setsid();
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, 2) < 0) _exit(126);
      for (const int s : {SIGHUP, SIGINT, SIGTERM}) signal(s, s == ignored ? SIG_IGN : SIG_DFL);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    keys = in[1];
    output = out[0];
  }
  ~Child() {
    close(keys);
    close(output);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    unlink(error_file.c_str());
  }
  std::string said() const {
    std::ifstream in(error_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int ended() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

TEST(OptionOutput, ASignalEndsAWriteThatBlocks) {
  TempFolder folder;
  // More than a pipe holds.
  for (int i = 0; i < 3000; ++i) folder.write("a-long-name-" + std::to_string(i) + ".csv", "");
  for (const int signal_number : {SIGINT, SIGTERM}) {
    Child child(folder, {"--names"});
    ASSERT_TRUE(comes_to(child.pid, SYS_write));
    kill(child.pid, signal_number);
    const int status = child.ended();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
}

// Under nohup the hang-up is ignored: the run goes on waiting for keys, and
// another signal still ends it through the closing steps. Ignored is what the
// kernel says of the waiting program, and it drops such a signal as it is sent.
TEST(KeptSignals, ASignalTheParentIgnoresStaysIgnored) {
  TempFolder folder;
  for (const int ignored : {SIGHUP, SIGINT}) {
    Child child(folder, {}, ignored);
    ASSERT_TRUE(comes_to(child.pid, SYS_ppoll));
    EXPECT_TRUE(ignores(child.pid, ignored)) << ignored;
    EXPECT_FALSE(ignores(child.pid, SIGTERM));
    kill(child.pid, ignored);
    EXPECT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "ended by " << ignored;
    kill(child.pid, SIGTERM);
    const int status = child.ended();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  }
}

// A run a signal ends says nothing after it: no hint, no keys left unread,
// not even the arguments it did not read.
TEST(KeptSignals, ARunEndedByASignalSaysNothingAfterIt) {
  TempFolder folder;
  {
    // Where the keys run out instead, the arguments are named.
    Child child(folder, {"data.csv", "out.txt"});
    ASSERT_TRUE(comes_to(child.pid, SYS_ppoll));
    close(child.keys);
    child.keys = -1;
    child.ended();
    EXPECT_NE(child.said().find("tavrel reads no arguments (data.csv ..."), std::string::npos)
        << child.said();
  }
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    Child child(folder, {"data.csv", "out.txt"});
    ASSERT_TRUE(comes_to(child.pid, SYS_ppoll));
    kill(child.pid, signal_number);
    const int status = child.ended();
    ASSERT_TRUE(WIFEXITED(status)) << signal_number;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    EXPECT_EQ(child.said(), "") << signal_number;
  }
}

}  // namespace
}  // namespace tavrel::testing
