// Terminals that try to break the program, in a real one (tmux): a window
// larger than the terminal library takes, terminfo entries damaged on purpose,
// and a TERM that holds escape sequences. The program never crashes on the
// first, and the terminal always comes back as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/child_process.hpp"
#include "tests/poll_until.hpp"
#include "tests/process_state.hpp"
#include "tests/tmux_session.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Hardened : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    folder.write("data.csv", "a,\"b\"\n");
  }

  std::unique_ptr<TmuxSession> start(const std::string& command,
                                     std::vector<std::string> environment = {},
                                     std::string term = "xterm-256color") {
    TmuxOptions o;
    o.folder = folder.path();
    o.command = command;
    o.environment = std::move(environment);
    o.term = std::move(term);
    return std::make_unique<TmuxSession>(o);
  }

  static std::string tavrel() { return shell_quoted(tavrel_binary().string()); }

  // A whole conversion typed at the fields: the program is still there.
  void convert_by_keys(TmuxSession& tmux) {
    tmux.send_keys({"Enter"});
    tmux.send_text("data.csv");
    tmux.send_keys({"Enter"});
    tmux.send_text("out.txt");
    tmux.send_keys({"Enter"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(folder.read("OUT.TXT"), "a\tb\n");
  }

  TempFolder folder;
};

// 32768 rows or columns and over: set before the start, or while a field
// waits for keys (the kernel sends SIGWINCH when the size changes). SIZED says
// the size is set, and with it the SIGWINCH sent, before the first key.
TEST_F(Hardened, AnyWindowSizeIsDrawnWithoutACrash) {
  const std::string huge = "stty rows 32768 cols 40000 < /dev/tty";
  const std::string cases[] = {
      huge + " && touch SIZED && " + tavrel(),
      "(while [ ! -f GO ]; do sleep 0.02; done; " + huge + " && touch SIZED) & " + tavrel(),
  };
  for (const auto& command : cases) {
    auto tmux = start(command);
    ASSERT_TRUE(tmux->wait_for_row(8, "Path:")) << command;
    folder.write("GO", "");
    ASSERT_TRUE(poll_until([&] { return fs::exists(folder / "SIZED"); })) << command;
    convert_by_keys(*tmux);
    EXPECT_TRUE(stty_shows_cooked_mode(tmux->stty_after()));
    fs::remove(folder / "GO");
    fs::remove(folder / "SIZED");
  }
}

// Copies of the installed xterm entry, each damaged in one way (a header
// count, the file cut short, one string's offset), made by a fixed recipe.
// Those the library still reads run, those it crashes on die by SIGSEGV: every
// time the terminal is back in its own modes, off the alternate screen.
constexpr const char* damage_recipe = R"(
import os, random, sys
entry = bytearray(open(sys.argv[1], 'rb').read())
n = int(sys.argv[2])
r = random.Random(n)
if n % 3 == 0:
    entry[r.randrange(2, 12)] = r.randrange(256)
elif n % 3 == 1:
    entry = entry[:r.randrange(12, len(entry))]
else:
    names, bools, nums, strs = [int.from_bytes(entry[i:i + 2], 'little') for i in (2, 4, 6, 8)]
    start = 12 + names + bools + (names + bools) % 2 + nums * 2
    at = start + 2 * r.randrange(strs)
    entry[at:at + 2] = r.randrange(65536).to_bytes(2, 'little')
os.makedirs(sys.argv[3] + '/x', exist_ok=True)
open(sys.argv[3] + '/x/xterm', 'wb').write(entry)
)";

TEST_F(Hardened, ADamagedTerminfoEntryNeverLeavesTheTerminalBroken) {
  const fs::path xterm = "/lib/terminfo/x/xterm";
  if (!fs::exists(xterm) || !fs::exists("/usr/bin/python3")) {
    GTEST_SKIP() << "needs the xterm entry and python3";
  }
  folder.write("damage.py", damage_recipe);
  // 18, 54, 171 and 180 crash the library; 21 is refused; 0 and 2 still draw.
  for (const int variant : {0, 2, 18, 21, 54, 171, 180}) {
    const fs::path entries = folder / ("terminfo-" + std::to_string(variant));
    const std::string make = "/usr/bin/python3 " + shell_quoted((folder / "damage.py").string()) +
                             " " + xterm.string() + " " + std::to_string(variant) + " " +
                             shell_quoted(entries.string());
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto tmux = start("ulimit -c 0; " + tavrel() + " 2>/dev/null", {"TERMINFO=" + entries.string()},
                      "xterm");
    // An entry that still draws shows the Path field, then the report and its
    // key prompt after two Enters; one the library crashes on ends the run.
    const auto ended_or_shows = [&](std::string_view text) {
      return poll_until([&] {
        if (tmux->exit_status()) return true;
        const ScreenRows rows = tmux->capture();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
          return row.find(text) != std::string::npos;
        });
      });
    };
    EXPECT_TRUE(ended_or_shows("Path:")) << variant;
    if (!tmux->exit_status()) {
      tmux->send_keys({"Enter", "Enter"});
      EXPECT_TRUE(ended_or_shows("Hit any key")) << variant;
      if (!tmux->exit_status()) tmux->send_keys({"x"});
    }
    const auto status = tmux->wait_for_exit();
    EXPECT_TRUE(stty_shows_cooked_mode(tmux->stty_after())) << variant << tmux->stty_after();
    if (status && *status >= 128) {
      EXPECT_EQ(*status, 128 + SIGSEGV) << variant;
      EXPECT_FALSE(tmux->alternate_on()) << variant;
    }
  }
}

// The entry, handed to whoever opens the named pipe it is read from next.
bool hand_over(const fs::path& fifo, const fs::path& entry) {
  int fd = -1;
  // No reader yet: the open fails at once instead of waiting.
  if (!poll_until([&] {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || errno != ENXIO;
      }) ||
      fd < 0) {
    return false;
  }
  std::ifstream in(entry, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fcntl(fd, F_SETFL, 0);
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return written;
}

// A crash from the moment the entry is read for drawing (a damaged one can
// crash the library there, or where its cursor shapes are worked out) still
// takes back the keys typed meanwhile: the shell after it never runs them. The
// entry comes through a named pipe, so that the program waits in that read
// until the test has typed and sent the crash.
TEST_F(Hardened, ACrashWhileTheEntryIsReadLeavesNoKeysToTheShell) {
  const fs::path xterm = "/lib/terminfo/x/xterm";
  if (!fs::exists(xterm)) GTEST_SKIP() << "needs the xterm entry";
  const fs::path entries = folder / "terminfo";
  fs::create_directories(entries / "x");
  const fs::path fifo = entries / "x" / "xterm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto tmux = start(
      "ulimit -c 0; sh -c 'echo $$ > tavrel.pid; exec \"$0\"' " + tavrel() + "; PS1='shell> ' sh",
      {"TERMINFO=" + entries.string()}, "xterm");
  // The first read only chooses the terminal type; the second is the one
  // the drawing and the restore are made from.
  ASSERT_TRUE(hand_over(fifo, xterm)) << "the entry was never read";
  pid_t pid = 0;
  ASSERT_TRUE(poll_until([&] { return (std::ifstream(folder / "tavrel.pid") >> pid) && pid > 0; }));
  ASSERT_TRUE(poll_until([&] { return blocked_in(pid) == SYS_openat && state_of(pid) == 'S'; }))
      << "the program does not wait for the entry a second time";
  tmux->send_text("touch TYPED");
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [](const std::string& row) { return row == "touch TYPED"; });
      },
      "the keys typed ahead, echoed"));
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [](const std::string& row) { return row.starts_with("shell>"); });
      },
      "the shell's prompt"));
  tmux->send_text("touch DONE; exit");
  tmux->send_keys({"Enter"});
  EXPECT_TRUE(tmux->wait_for_exit().has_value());
  EXPECT_TRUE(fs::exists(folder / "DONE")) << "the shell did not read the terminal";
  EXPECT_FALSE(fs::exists(folder / "TYPED")) << "the shell ran keys typed ahead";
}

// A TERM with escape sequences in it is named on standard error as inert text:
// the cursor stays shown and the terminal on its normal screen.
TEST_F(Hardened, EscapeBytesInTermNeverReachTheTerminal) {
  const std::string term = "nonsense\x1b[?25l\x1b[?1049h";
  // What was said is shown on the terminal too, as a user would read it.
  auto tmux = start(tavrel() + " 2> err.txt; s=$?; cat err.txt; (exit $s)", {}, term);
  EXPECT_EQ(tmux->wait_for_exit(), 1);
  const std::string said = folder.read("err.txt");
  EXPECT_NE(said.find("TERM=nonsense\\x1b[?25l\\x1b[?1049h"), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
  EXPECT_FALSE(tmux->alternate_on());
  EXPECT_TRUE(tmux->cursor().visible);
}

}  // namespace
}  // namespace tavrel::testing
