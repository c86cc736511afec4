// The real binary as a child process: its input fed, its output and status taken.
#include "tests/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tavrel::testing {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec keeps the program from inheriting the write end of its own input, which would
    // hide the end of the keys from it.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = fds[0];
    write = fds[1];
  }
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

[[noreturn]] void exec_child(const ChildOptions& o, const std::string& binary, char* const* argv,
                             Pipe& in, Pipe& out, Pipe& err) {
  setsid();  // no controlling terminal: the program runs headless
  if (chdir(o.folder.c_str()) != 0) _exit(126);
  // The copies made by dup2 do not carry close-on-exec, so they alone outlive execv.
  dup2(in.read, 0);
  dup2(out.write, 1);
  dup2(err.write, 2);
  if (o.close_stdin) close(0);
  if (o.close_stdout) close(1);
  // As a shell starts a job in the foreground, whatever the test runner ignores;
  // a test that wants a signal ignored sets it in in_child.
  for (const int s : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) signal(s, SIG_DFL);
  for (const auto& entry : o.environment) putenv(const_cast<char*>(entry.c_str()));
  if (o.in_child) o.in_child();
  execv(binary.c_str(), argv);
  // Reached only when execv fails; the test sees 127, or 126 for the folder, as an ordinary exit
  // code.
  _exit(127);
}

}  // namespace

std::filesystem::path tavrel_binary() {
  const char* path = std::getenv("TAVREL_BINARY");
  if (!path || !*path) throw std::runtime_error("TAVREL_BINARY is not set");
  return path;
}

ChildResult run_tavrel(const ChildOptions& o) {
  // A child that ends before it has taken its keys (memory that runs out at
  // start) closes its end of their pipe: the write then fails with EPIPE, which
  // ends the sending, instead of ending the test by SIGPIPE. The child itself
  // starts with the default again.
  signal(SIGPIPE, SIG_IGN);
  const std::string binary = o.binary.string();
  // Made before the fork: the child only execs.
  std::vector<char*> argv{const_cast<char*>("tavrel")};
  for (const auto& argument : o.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  Pipe in, out, err;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) exec_child(o, binary, argv.data(), in, out, err);
  close_fd(in.read);
  close_fd(out.write);
  close_fd(err.write);
  fcntl(in.write, F_SETFL, O_NONBLOCK);

  ChildResult result;
  std::size_t sent = 0;
  if (o.keys.empty()) close_fd(in.write);
  const auto deadline = std::chrono::steady_clock::now() + o.timeout;
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    std::string* sinks[2] = {&result.out, &result.err};
    int* sources[2] = {&out.read, &err.read};
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[65536];
        const ssize_t n = ::read(*sources[i], buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          close_fd(*sources[i]);
        }
      }
    }
    if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = ::write(in.write, o.keys.data() + sent, o.keys.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) sent = o.keys.size();
      if (sent == o.keys.size()) close_fd(in.write);
    }
  }
  close_fd(in.write);
  close_fd(out.read);
  close_fd(err.read);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace tavrel::testing
