// Memory that runs out at any allocation of a whole run: the program built with
// an operator new that fails the one it is told to. Every run ends as a normal
// one or with the report "Out of memory" (7) through the closing steps, its
// files closed and an old output uncut, never by a signal or with another
// number; before the run can start, it is the start-up failure of that name.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/child_process.hpp"
#include "tests/report_pattern.hpp"

namespace tavrel::testing {
namespace {

const std::string source_text = "\"a,b\",c\r\n";
const std::string converted_text = "a\tb\tc\r\n";
const std::string startup_report = "\r\nOut of memory\r\n";

bool out_of_memory_reported(const std::string& out) { return is_report(out, "Out of memory"); }

#ifdef TAVREL_FAILING_ALLOCATION

// A pseudo-terminal for the child to take as its controlling terminal.
class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) == 0) name_ = ttyname(slave_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~Pty() {
    close(master_);
    close(slave_);
  }
  const std::string& name() const { return name_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

ChildResult run_failing(int allocation, const std::string& keys, bool drawn) {
  Pty pty;
  TempFolder folder;
  folder.write("data.csv", source_text);
  folder.write("OLD.TXT", "the old output\r\n");
  ChildOptions o;
  o.binary = TAVREL_FAILING_ALLOCATION;
  o.folder = folder.path();
  o.keys = keys;
  o.environment = {"TAVREL_FAIL_ALLOCATION=" + std::to_string(allocation),
                   "TAVREL_COUNT_ALLOCATIONS=1", "TERM=xterm-256color"};
  // After the child's setsid, the first terminal it opens is its own.
  if (drawn) o.in_child = [&pty] { close(open(pty.name().c_str(), O_RDWR)); };
  ChildResult r = run_tavrel(o);
  const std::string output = folder.read("OLD.TXT");
  if (r.exit_code == 0 && output != converted_text) r.err += "wrong output: " + output;
  if (r.exit_code != 0 && output != "the old output\r\n" && output != converted_text) {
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
  };
  const Case cases[] = {
      {"a conversion", "\rdata.csv\rold.txt\r", 0, false},
      {"a missing source", "\rnone.csv\r", 53, false},
      {"a conversion drawn on a terminal", "\rdata.csv\rold.txt\r", 0, true},
      {"a missing source drawn on a terminal", "\rnone.csv\r", 53, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult clean = run_failing(0, c.keys, c.drawn);
    ASSERT_EQ(clean.exit_code, c.normal_code) << clean.err;
    const int allocations = allocations_of(clean);
    ASSERT_GT(allocations, 0) << clean.err;
    for (int at = 1; at <= allocations; ++at) {
      const ChildResult r = run_failing(at, c.keys, c.drawn);
      SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
      ASSERT_EQ(r.signal, 0) << "ended by a signal: " << r.err;
      if (r.exit_code == c.normal_code) continue;  // an allocation the run can do without
      if (r.out == startup_report) {
        // Before the run: the start-up failure of that name, whose number is no exit code.
        EXPECT_EQ(r.exit_code, 1);
        continue;
      }
      EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
      EXPECT_TRUE(out_of_memory_reported(r.out)) << r.out << r.err;
      EXPECT_EQ(r.err.find("wrong output"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("cut"), std::string::npos) << r.err;
    }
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

}  // namespace
}  // namespace tavrel::testing
