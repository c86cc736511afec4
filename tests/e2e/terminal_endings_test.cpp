// How the real binary ends, or goes on, when its terminal or its job does
// something else than answer: a terminal or a pipe that does not read, a
// terminal that hangs up, signals blocked by the parent, a signal at the key
// prompt, a stop and a continue, a background job, and standard input a
// terminal that is not the controlling one. Each run is on a pseudo-terminal
// of the test's own, which the test reads only when it wants to.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/child_process.hpp"
#include "tests/poll_until.hpp"
#include "tests/process_state.hpp"

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

const std::string source_text = "\"a,b\",c\r\n";
const std::string converted_text = "a\tb\tc\r\n";

// Where the program stands in its terminal's session.
enum class Place {
  session_leader,  // its own session, the terminal its controlling one
  foreground_job,  // a job of a session whose leader waits for it
  background_job,  // the same, while the leader keeps the foreground
  no_controlling,  // its own session without a controlling terminal
};

struct PtyOptions {
  Place place = Place::session_leader;
  std::optional<std::string> piped_keys;  // standard input a pipe with these, then its end
  int stdout_fd = -1;                     // standard output instead of the terminal
  bool unread_output = false;             // the terminal holds all it can for its reader
  std::function<void()> in_child;         // just before exec
};

// A leader that waits for its job ends with the job's exit code, or these.
constexpr int job_stopped = 250;
constexpr int job_killed = 251;

// The program on a pseudo-terminal of 80 by 25 whose master the test holds.
class PtyRun {
 public:
  PtyRun(const TempFolder& folder, const PtyOptions& o) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("pty");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slave_name_ = ttyname(slave_);
    int keys[2] = {-1, -1};
    if (o.piped_keys && pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string binary = tavrel_binary().string();
    const std::string pid_file = (folder.path() / "tavrel.pid").string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      close(master_);
      setsid();
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      const int flags = o.place == Place::no_controlling ? O_RDWR | O_NOCTTY : O_RDWR;
      const int tty = open(slave_name_.c_str(), flags);
      if (tty < 0) _exit(125);
      for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
      if (tty > 2) close(tty);
      if (o.unread_output) fill_unread_output();
      if (o.piped_keys) {
        if (write(keys[1], o.piped_keys->data(), o.piped_keys->size()) < 0) _exit(125);
        close(keys[1]);
        dup2(keys[0], 0);
      }
      if (o.stdout_fd >= 0) dup2(o.stdout_fd, 1);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (o.place == Place::foreground_job || o.place == Place::background_job) {
        lead_the_job(o.place == Place::foreground_job);
      }
      std::ofstream(pid_file) << getpid();
      if (o.in_child) o.in_child();
      execl(binary.c_str(), "tavrel", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (o.piped_keys) {
      close(keys[0]);
      close(keys[1]);
    }
    if (!poll_until([&] { return std::ifstream(pid_file).good() && read_pid(pid_file); }, 10s)) {
      throw std::runtime_error("no pid");
    }
  }
  ~PtyRun() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (pid_ > 0) {
      kill(program_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  pid_t program() const { return program_; }
  int slave() const { return slave_; }

  // Everything the terminal has been sent since the last call.
  std::string drain() {
    std::string out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return out;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Drains until what was sent holds text.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds time = 10s) {
    std::string seen;
    return poll_until(
        [&] {
          seen += drain();
          return seen.find(text) != std::string::npos;
        },
        time);
  }
  void type(std::string_view keys) const {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw std::runtime_error("type");
    }
  }
  // The terminal goes away as when its window is closed.
  void hang_up() {
    close(master_);
    master_ = -1;
  }
  // Asleep in the kernel in that call, not just entering it.
  bool sleeps_in(long syscall) const {
    return poll_until(
        [&] {
          return blocked_in(program_) == syscall && state_of(program_) == 'S' &&
                 blocked_in(program_) == syscall;
        },
        10s);
  }
  // The exit code (or, for a job, what its leader said), or nullopt if it did
  // not end in time.
  std::optional<int> exit_code(std::chrono::milliseconds time = 10s) {
    int status = 0;
    if (!poll_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, time))
      return std::nullopt;
    pid_ = -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

 private:
  bool read_pid(const std::string& file) {
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    program_ = pid;
    return pid > 0;
  }

  // In the child: what the terminal holds for its reader, who never comes,
  // filled up through a non-blocking open of its own.
  void fill_unread_output() const {
    const int fd = open(slave_name_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    const std::string filler(256, 'x');
    // The kernel moves bytes on to the reader's side a moment later, which
    // makes room again: full is when a while later there is still none (a
    // time measured on purpose: no state says the kernel is done).
    for (int rounds = 0; rounds < 100; ++rounds) {
      bool took = false;
      while (write(fd, filler.data(), filler.size()) > 0) took = true;
      if (!took && rounds > 0) break;
      usleep(20000);
    }
    close(fd);
  }

  // In the child: the session leader stays behind as the job's shell and waits
  // for it; the job runs in a process group of its own.
  static void lead_the_job(bool foreground) {
    signal(SIGHUP, SIG_IGN);
    const pid_t job = fork();
    if (job < 0) _exit(125);
    if (job == 0) {
      setpgid(0, 0);
      if (foreground) {
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDERR_FILENO, getpid());
      }
      signal(SIGHUP, SIG_DFL);
      signal(SIGTTOU, SIG_DFL);
      return;
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(job, SIGKILL);
      _exit(job_stopped);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : job_killed);
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  pid_t pid_ = -1;
  pid_t program_ = -1;
};

bool blocks(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

// --- a terminal that goes away, signals the parent blocked ---------------------------

struct GoneCase {
  const char* name;
  Place place;
  int blocked;  // by the parent, before exec
  int sent;     // 0: the terminal hangs up instead
  int exit_code;
};

// Sends the signal, or hangs the terminal up where there is none to send.
void end_by(PtyRun& run, int signal) {
  if (signal) {
    kill(run.program(), signal);
  } else {
    run.hang_up();
  }
}

TEST(TerminalEndings, AGoneTerminalOrABlockedSignalStillEndsTheRun) {
  const GoneCase cases[] = {
      {"hang-up with SIGHUP blocked", Place::session_leader, SIGHUP, 0, 128 + SIGHUP},
      {"hang-up that sends no SIGHUP", Place::foreground_job, 0, 0, 128 + SIGHUP},
      {"SIGTERM blocked, then sent", Place::session_leader, SIGTERM, SIGTERM, 128 + SIGTERM},
      {"SIGINT blocked, then sent", Place::session_leader, SIGINT, SIGINT, 128 + SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    PtyOptions o;
    o.place = c.place;
    o.in_child = [&c] {
      if (c.blocked && !blocks(c.blocked)) _exit(125);
    };
    PtyRun run(folder, o);
    ASSERT_TRUE(run.wait_for_output("Path:"));
    ASSERT_TRUE(run.sleeps_in(SYS_ppoll));
    end_by(run, c.sent);
    EXPECT_EQ(run.exit_code(), c.exit_code);
  }
}

// --- writes that block ---------------------------------------------------------------

TEST(TerminalEndings, ASignalEndsTheRunWhileTheTerminalDoesNotRead) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempFolder folder;
    PtyOptions o;
    o.unread_output = true;
    PtyRun run(folder, o);
    ASSERT_TRUE(run.sleeps_in(SYS_write)) << "the first picture did not block";
    kill(run.program(), sig);
    // The restore may not wait for the terminal either.
    EXPECT_EQ(run.exit_code(5s), 128 + sig);
  }
}

TEST(TerminalEndings, ASignalEndsTheRunWhileTheReportWaitsForAFullPipe) {
  TempFolder folder;
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  while (write(out[1], filler.data(), filler.size()) > 0) {
  }
  fcntl(out[1], F_SETFL, 0);
  PtyOptions o;
  o.place = Place::no_controlling;
  o.piped_keys = "\rnone.csv\r";
  o.stdout_fd = out[1];
  o.in_child = [] { signal(SIGPIPE, SIG_DFL); };
  PtyRun run(folder, o);
  close(out[1]);
  ASSERT_TRUE(run.sleeps_in(SYS_write)) << "the report did not block";
  kill(run.program(), SIGTERM);
  EXPECT_EQ(run.exit_code(5s), 128 + SIGTERM);
  close(out[0]);
}

// --- the key prompt, a stop -----------------------------------------------------------

TEST(TerminalEndings, ASignalOrAHangUpAtTheKeyPromptEndsWithItsNumber) {
  const GoneCase cases[] = {
      {"SIGINT", Place::session_leader, 0, SIGINT, 128 + SIGINT},
      {"hang-up that sends no SIGHUP", Place::foreground_job, 0, 0, 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    PtyOptions o;
    o.place = c.place;
    PtyRun run(folder, o);
    ASSERT_TRUE(run.wait_for_output("Path:"));
    run.type("\rnone.csv\r");
    ASSERT_TRUE(run.wait_for_output("Hit any key to return to system"));
    ASSERT_TRUE(run.sleeps_in(SYS_ppoll));
    end_by(run, c.sent);
    EXPECT_EQ(run.exit_code(), c.exit_code);
  }
}

// The same whether or not the parent started the program with SIGCONT blocked.
TEST(TerminalEndings, AfterAStopAndAContinueTheModesAndThePictureComeBack) {
  for (const int blocked : {0, SIGCONT}) {
    SCOPED_TRACE(blocked ? "SIGCONT blocked by the parent" : "nothing blocked");
    TempFolder folder;
    PtyOptions o;
    o.in_child = [blocked] {
      if (blocked && !blocks(blocked)) _exit(125);
    };
    PtyRun run(folder, o);
    ASSERT_TRUE(run.wait_for_output("Path:"));
    ASSERT_TRUE(run.sleeps_in(SYS_ppoll));
    kill(run.program(), SIGSTOP);
    ASSERT_TRUE(poll_until([&] { return state_of(run.program()) == 'T'; }, 10s));
    // What a shell does meanwhile: its own modes, and a line over the picture.
    termios modes{};
    ASSERT_EQ(tcgetattr(run.slave(), &modes), 0);
    modes.c_lflag |= ICANON | ECHO | ISIG;
    ASSERT_EQ(tcsetattr(run.slave(), TCSANOW, &modes), 0);
    run.drain();
    kill(run.program(), SIGCONT);
    EXPECT_TRUE(run.wait_for_output("Path:")) << "the picture was not drawn again";
    ASSERT_EQ(tcgetattr(run.slave(), &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the shell's modes were left";
    // The key wait sleeps again, instead of waking on the continue for ever.
    ASSERT_TRUE(run.sleeps_in(SYS_ppoll));
    // Measured on purpose: a wait that spins uses a tick in a few milliseconds.
    const long ticks = cpu_ticks(run.program());
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(cpu_ticks(run.program()) - ticks, 5) << "the key wait spins";
    // Ctrl+C is a key again, not a signal: the field takes it, and the x after
    // it, and the run goes on.
    run.type("\x03x");
    EXPECT_TRUE(run.wait_for_output("x")) << "the keys after Ctrl+C were not taken";
    EXPECT_FALSE(run.exit_code(0ms).has_value());
  }
}

// --- jobs and terminals that are not the controlling one ------------------------------

// Nor does such a job load the terminal library: the dynamic loader names
// every library it maps, into a file of its own, since the terminal is not
// the test's to read.
TEST(TerminalEndings, PipedKeysInABackgroundJobRunHeadless) {
  TempFolder folder;
  folder.write("data.csv", source_text);
  PtyOptions o;
  o.place = Place::background_job;
  o.piped_keys = "\rdata.csv\rout.txt\r";
  const std::string loaded = (folder.path() / "loaded").string();
  o.in_child = [&loaded] {
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", loaded.c_str(), 1);
  };
  PtyRun run(folder, o);
  EXPECT_EQ(run.exit_code(), 0) << "250: the job was stopped";
  EXPECT_EQ(folder.read("OUT.TXT"), converted_text);
  const std::string said = folder.read("loaded." + std::to_string(run.program()));
  EXPECT_NE(said.find("file=libc.so.6"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(said.find("libncursesw"), std::string::npos) << said;
  EXPECT_EQ(said.find("libtinfo"), std::string::npos) << said;
}

TEST(TerminalEndings, KeysTypedAheadOnAStandardInputTerminalAreThrownAway) {
  TempFolder folder;
  PtyOptions o;
  o.place = Place::no_controlling;
  PtyRun run(folder, o);
  // Line mode: the last line is not finished, so the program never reads it.
  termios modes{};
  ASSERT_EQ(tcgetattr(run.slave(), &modes), 0);
  modes.c_iflag &= ~ICRNL;
  modes.c_lflag &= ~ECHO;
  ASSERT_EQ(tcsetattr(run.slave(), TCSANOW, &modes), 0);
  run.type("\rnone.csv\r\ntouch TYPED");
  EXPECT_EQ(run.exit_code(), 53);
  // What the shell would read next.
  modes.c_lflag &= ~ICANON;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(run.slave(), TCSANOW, &modes), 0);
  char left[64];
  const ssize_t n = read(run.slave(), left, sizeof left);
  EXPECT_LE(n, 0) << "left for the shell: " << std::string(left, n > 0 ? n : 0);
}

}  // namespace
}  // namespace tavrel::testing
