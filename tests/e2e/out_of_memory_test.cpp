// Memory that runs out at any allocation of a whole run: the program built with
// an operator new that fails the one it is told to. Every run ends as a normal
// one or with the report "Out of memory" (7) through the closing steps, its
// files closed and an old output uncut, never by a signal or with another
// number; before the run can start, it is the start-up failure of that name,
// and never once the run has begun. Sources small and over a block (whose
// output has a writer thread), and one that grows once it is open.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/child_process.hpp"
#include "tests/controlling_pty.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

const std::string source_text = "\"a,b\",c\r\n";
const std::string converted_text = "a\tb\tc\r\n";
const std::string startup_report = "\r\nOut of memory\r\n";

bool out_of_memory_reported(const std::string& out) { return is_report(out, "Out of memory"); }

#ifdef TAVREL_FAILING_ALLOCATION

// Keys for a run whose source grows once it is open: the keys up to the
// source's name through a FIFO, then, once the program has opened the source,
// more of it, and then the rest of the keys. The program waits for them, so
// the source it converts is longer than it was when it was opened.
class GrowingSource {
 public:
  GrowingSource(const TempFolder& folder, std::string first_keys, std::string more,
                std::string rest_keys)
      : fifo_((folder / "keys").string()),
        source_((folder / "data.csv").string()),
        first_keys_(std::move(first_keys)),
        more_(std::move(more)),
        rest_keys_(std::move(rest_keys)) {
    if (mkfifo(fifo_.c_str(), 0600) != 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
    watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(watch_, source_.c_str(), IN_OPEN);
    feeder_ = std::thread([this] { feed(); });
  }
  ~GrowingSource() {
    [[maybe_unused]] const ssize_t n = write(stop_[1], "x", 1);
    if (feeder_.joinable()) feeder_.join();
    for (int fd : {stop_[0], stop_[1], watch_}) close(fd);
  }
  // In the child: standard input from the FIFO.
  std::function<void()> stdin_from_keys() const {
    return [path = fifo_] {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) != 0) _exit(125);
      close(fd);
    };
  }

 private:
  bool stopped(int timeout_ms) const {
    pollfd stop{stop_[0], POLLIN, 0};
    return poll(&stop, 1, timeout_ms) > 0;
  }
  void feed() {
    // A write to a FIFO whose reader has gone fails with EPIPE instead.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    int keys = -1;
    while ((keys = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (stopped(1)) return;
    }
    if (write(keys, first_keys_.data(), first_keys_.size()) > 0) {
      pollfd waits[2] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(waits, 2, -1) > 0 && (waits[0].revents & POLLIN)) {
        std::ofstream(source_, std::ios::binary | std::ios::app) << more_;
        [[maybe_unused]] const ssize_t n = write(keys, rest_keys_.data(), rest_keys_.size());
      }
    }
    close(keys);
  }

  std::string fifo_, source_, first_keys_, more_, rest_keys_;
  int stop_[2] = {-1, -1};
  int watch_ = -1;
  std::thread feeder_;
};

// What a run converts: its source as it is opened, what is added once it is
// open, and the output the whole gives.
struct Source {
  std::string text;
  std::string added_once_open;
  std::string converted;
};

// Long enough that the output's blocks go to a writer thread, on a host with
// more than one CPU, and that each of its three buffers is filled in turn.
Source over_a_block() {
  Source s;
  while (s.text.size() < (4u << 20)) {
    s.text += source_text;
    s.converted += converted_text;
  }
  return s;
}

// Grows past the page its buffer was sized to, in the source and the output.
Source growing() {
  Source s{source_text, "", converted_text};
  while (s.added_once_open.size() < (64u << 10)) {
    s.added_once_open += source_text;
    s.converted += converted_text;
  }
  return s;
}

ChildResult run_failing(int allocation, const std::string& keys, bool drawn, const Source& source) {
  ControllingPty pty(25, 80);  // a drawn run needs 80 by 24 at least
  TempFolder folder;
  folder.write("data.csv", source.text);
  folder.write("OLD.TXT", "the old output\r\n");
  ChildOptions o;
  o.binary = TAVREL_FAILING_ALLOCATION;
  o.folder = folder.path();
  o.keys = keys;
  o.environment = {"TAVREL_FAIL_ALLOCATION=" + std::to_string(allocation),
                   "TAVREL_COUNT_ALLOCATIONS=1", "TERM=xterm-256color"};
  if (drawn) o.in_child = [&pty] { pty.take_in_child(); };
  std::optional<GrowingSource> grows;
  if (!source.added_once_open.empty()) {
    // The keys up to the source's name, then the rest once it is open.
    const std::size_t source_entered = keys.find('\r', keys.find('\r') + 1) + 1;
    grows.emplace(folder, keys.substr(0, source_entered), source.added_once_open,
                  keys.substr(source_entered));
    o.keys.clear();
    o.in_child = grows->stdin_from_keys();
  }
  ChildResult r = run_tavrel(o);
  const std::string output = folder.read("OLD.TXT");
  if (r.exit_code == 0 && output != source.converted) r.err += "wrong output: " + output;
  if (r.exit_code != 0 && output != "the old output\r\n" && output != source.converted) {
    r.err += "the old output was cut: " + output;
  }
  return r;
}

int allocations_of(const ChildResult& r) {
  std::smatch m;
  if (!std::regex_search(r.err, m, std::regex("allocations ([0-9]+)\n"))) return -1;
  return std::stoi(m[1]);
}

TEST(OutOfMemory, AtEveryAllocationOfARunIsReportedAsSuch) {
  struct Case {
    const char* name;
    std::string keys;
    int normal_code;
    bool drawn;  // on a terminal, the keys still piped
    Source source = {source_text, "", converted_text};
  };
  const Case cases[] = {
      {"a conversion", "\rdata.csv\rold.txt\r", 0, false},
      {"a missing source", "\rnone.csv\r", 53, false},
      {"a conversion drawn on a terminal", "\rdata.csv\rold.txt\r", 0, true},
      {"a missing source drawn on a terminal", "\rnone.csv\r", 53, true},
      {"a source over three blocks", "\rdata.csv\rold.txt\r", 0, false, over_a_block()},
      {"a source that grows once it is open", "\rdata.csv\rold.txt\r", 0, false, growing()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult clean = run_failing(0, c.keys, c.drawn, c.source);
    ASSERT_EQ(clean.exit_code, c.normal_code) << clean.err;
    EXPECT_EQ(clean.err.find("wrong output"), std::string::npos) << clean.err;
    const int allocations = allocations_of(clean);
    ASSERT_GT(allocations, 0) << clean.err;
    int run_reports = 0;
    for (int at = 1; at <= allocations; ++at) {
      const ChildResult r = run_failing(at, c.keys, c.drawn, c.source);
      SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
      ASSERT_EQ(r.signal, 0) << "ended by a signal: " << r.err;
      if (r.exit_code == c.normal_code) {  // an allocation the run can do without
        EXPECT_EQ(r.err.find("wrong output"), std::string::npos) << r.err;
        continue;
      }
      if (r.out == startup_report) {
        // Before the run: the start-up failure of that name, whose number is no exit code.
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(run_reports, 0) << "the start-up report once the run had begun";
        continue;
      }
      ++run_reports;
      EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
      EXPECT_TRUE(out_of_memory_reported(r.out)) << r.out << r.err;
      EXPECT_EQ(r.err.find("wrong output"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("cut"), std::string::npos) << r.err;
    }
    // The run allocates once it has begun, and says so as a run.
    EXPECT_GT(run_reports, 0) << "no failure during the run gave the run's own report";
  }
}

#endif

// The real binary under address-space limits a step apart, so that memory runs
// out at every stage in turn, also inside the C library (listing a folder):
// below some limit the loader cannot even start it.
TEST(OutOfMemory, UnderEveryLimitEndsAsARunOrAsTheReport) {
#ifdef TAVREL_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than these limits leave";
#endif
  // Long enough for whole blocks and a writer: a short source takes buffers of
  // its own size, and runs out of memory only where the program cannot start.
  std::string source, converted;
  while (source.size() < (3u << 20)) {
    source += source_text;
    converted += converted_text;
  }
  TempFolder folder;
  folder.write("data.csv", source);
  int reports = 0;
  for (rlim_t limit = 3 << 20; limit <= rlim_t{16} << 20; limit += 32 << 10) {
    SCOPED_TRACE("limit of " + std::to_string(limit >> 10) + " KiB");
    ChildOptions o;
    o.folder = folder.path();
    o.keys = "\rdata.csv\rout.txt\r";
    o.in_child = [limit] {
      const rlimit as{limit, limit};
      setrlimit(RLIMIT_AS, &as);
    };
    const ChildResult r = run_tavrel(o);
    ASSERT_EQ(r.signal, 0) << "ended by a signal: " << r.err;
    if (r.exit_code == 127) {
      EXPECT_EQ(r.out, "") << "the loader gave up, yet the program ran";
    } else if (r.exit_code == 1) {
      EXPECT_EQ(r.out, startup_report) << r.err;
    } else if (r.exit_code == 7) {
      EXPECT_TRUE(out_of_memory_reported(r.out)) << r.out << r.err;
      ++reports;
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_EQ(folder.read("OUT.TXT"), converted);
    }
  }
  EXPECT_GT(reports, 0) << "memory never ran out during a run";
}

// The same for a run drawn on a terminal, where the terminal library and its
// set-up take memory of the C library's own: each end that is no run says why,
// as the start-up report "Out of memory" or in a line on standard error, and
// never as a bare "Error during run-time initialization".
TEST(OutOfMemory, UnderEveryLimitADrawnRunSaysWhyItCouldNotStart) {
#ifdef TAVREL_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than these limits leave";
#endif
  TempFolder folder;
  folder.write("data.csv", source_text);
  int drawn = 0;
  for (rlim_t limit = 3 << 20; limit <= rlim_t{6} << 20; limit += 16 << 10) {
    SCOPED_TRACE("limit of " + std::to_string(limit >> 10) + " KiB");
    ControllingPty pty(25, 80);
    ChildOptions o;
    o.folder = folder.path();
    o.keys = "\rdata.csv\rout.txt\r";
    o.environment = {"TERM=xterm"};
    o.in_child = [limit, &pty] {
      pty.take_in_child();
      const rlimit as{limit, limit};
      setrlimit(RLIMIT_AS, &as);
    };
    const ChildResult r = run_tavrel(o);
    ASSERT_EQ(r.signal, 0) << "ended by a signal: " << r.err;
    if (r.exit_code == 127) continue;  // the loader gave up before the program ran
    if (r.exit_code == 0) {
      EXPECT_EQ(folder.read("OUT.TXT"), converted_text);
      if (pty.written().find("Tavrel Version 4.00") != std::string::npos) ++drawn;
      continue;
    }
    if (r.exit_code == 7) {
      EXPECT_TRUE(out_of_memory_reported(r.out)) << r.out << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(r.out == startup_report || !r.err.empty())
        << "a start-up failure said nothing of why: " << r.out;
  }
  EXPECT_GT(drawn, 0) << "no run was drawn: the limits never reached the terminal's set-up";
}

}  // namespace
}  // namespace tavrel::testing
