// The terminal module in a child process whose controlling terminal is a fresh
// pseudo-terminal: what it sends (UTF-8 cells, the fallbacks, the cursor shape,
// the final picture), how it refuses unusable terminals, how it waits for keys,
// and that the terminal is back in its own mode afterwards. Piped keys run in
// this process with standard input swapped for a pipe.
#include "runtime/posix/screen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/keys/piped_keys.hpp"
#include "runtime/posix/keys.hpp"
#include "tests/poll_until.hpp"

namespace tavrel {
namespace {

using namespace std::chrono_literals;

// --- a child on a pseudo-terminal ----------------------------------------------------

struct PtySetup {
  std::optional<std::string> term = "xterm-256color";  // nothing: TERM unset
  std::string locale = "C.UTF-8";
  unsigned short rows = 25;
  unsigned short columns = 80;
  bool controlling_terminal = true;
};

struct PtyRun {
  int exit_code = -1;
  std::string output;  // everything the child sent to the terminal
};

// What the parent does while the child runs: called whenever output arrives,
// with the pty's master side and the child's pid.
using ParentSide = std::function<void(const std::string& output, int master, pid_t child)>;

constexpr int child_threw = 90;
constexpr auto run_limit = 20s;

PtyRun run_on_pty(const PtySetup& setup, const std::function<int()>& body,
                  const ParentSide& parent = {}) {
  int master = -1, slave = -1;
  winsize size{setup.rows, setup.columns, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return {};
  const std::string slave_name = ttyname(slave);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(slave);
    setsid();
    // The session leader's first terminal opened becomes its controlling one.
    if (setup.controlling_terminal && open(slave_name.c_str(), O_RDWR) < 0) _exit(127);
    if (setup.term) {
      setenv("TERM", setup.term->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
    setenv("LC_ALL", setup.locale.c_str(), 1);
    int code = child_threw;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  // The parent keeps the slave open, so the child can still open it after a
  // head start of the parent, and reads until the child has ended.
  fcntl(master, F_SETFL, O_NONBLOCK);
  PtyRun run;
  const auto deadline = std::chrono::steady_clock::now() + run_limit;
  int status = 0;
  auto read_available = [&] {
    char buffer[8192];
    bool got = false;
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(n));
      got = true;
    }
    return got;
  };
  for (;;) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 50);
    if (read_available() && parent) parent(run.output, master, pid);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  read_available();
  close(master);
  close(slave);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int controlling_tty() { return open("/dev/tty", O_RDWR | O_CLOEXEC); }

bool cooked(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

Console picture_with(std::string_view text, int row = 1) {
  Console con;
  move_cursor(con, row, 1);
  write_text(con, text);
  return con;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80         ? 1
                            : (b >> 5) == 6  ? 2
                            : (b >> 4) == 14 ? 3
                            : (b >> 3) == 30 ? 4
                                             : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += len;
  }
  return true;
}

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// What comes after the terminal left full-screen mode, without the carriage
// returns the terminal's own output processing adds by then.
std::string after_full_screen(const std::string& output) {
  const auto at = output.rfind("\033[?1049l");
  if (at == std::string::npos) return {};
  std::string after;
  for (char ch : output.substr(at)) {
    if (ch != '\r') after += ch;
  }
  return after;
}

// A frame corner, a line, an e acute and a shade, as code page 437 bytes.
const std::string sample = "\xC9\xCD\xBB caf\x82 \xB1";

int show_sample_and_restore() {
  auto terminal = TerminalScreen::open();
  if (!terminal) return 2;
  const Console con = picture_with(sample, 2);
  terminal->show(con);
  terminal->restore(con);
  return 0;
}

TEST(TerminalDrawing, CellsGoOutAsTheirUnicodeCharactersInUtf8) {
  const PtyRun run = run_on_pty({}, show_sample_and_restore);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_TRUE(valid_utf8(run.output)) << "a raw code page byte reached the terminal";
  EXPECT_NE(run.output.find("╔═╗"), std::string::npos);
  EXPECT_NE(run.output.find("café ▒"), std::string::npos);
}

TEST(TerminalDrawing, OutsideUtf8NoByteAbove127IsSent) {
  const PtyRun run = run_on_pty({.locale = "C"}, show_sample_and_restore);
  ASSERT_EQ(run.exit_code, 0);
  for (unsigned char ch : run.output) ASSERT_LT(ch, 128) << "byte " << int(ch);
  EXPECT_NE(run.output.find("\033(0"), std::string::npos) << "the line set was not used";
  // Printed after the run, without the line set: plain ASCII.
  EXPECT_NE(after_full_screen(run.output).find("+=+ caf? #\n"), std::string::npos);
}

TEST(TerminalDrawing, FinalPictureIsPrintedOnceUpToItsLastNonBlankRow) {
  const PtyRun run = run_on_pty({}, [] {
    auto terminal = TerminalScreen::open();
    if (!terminal) return 2;
    Console con = picture_with("first row", 1);
    move_cursor(con, 5, 10);
    write_text(con, "fifth");
    terminal->show(con);
    terminal->restore(con);
    terminal->restore(con);
    return 0;
  });
  ASSERT_EQ(run.exit_code, 0);
  const std::string after = after_full_screen(run.output);
  EXPECT_EQ(count(run.output, "\033[?1049l"), 1u);
  EXPECT_EQ(count(after, "first row"), 1u);
  EXPECT_TRUE(after.ends_with("first row\n\n\n\n         fifth\n")) << after;
}

// --- cursor shape ----------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  const char* term;
  std::optional<CursorShape> set;  // nothing: the model keeps its first shape
  std::vector<std::string> sent;   // in this order, the last after full-screen mode ended
  std::vector<std::string> never;
  bool hide_and_show = false;  // the cursor is hidden and shown again after the change
};

const std::string decscusr_block = "\033[1 q";
const std::string decscusr_underline = "\033[3 q";
const std::string xterm_reset = "\033[2 q";  // xterm's Se
const std::string linux_block = "\033[?6c";
const std::string linux_underline = "\033[?2c";
const std::string linux_reset = "\033[?0c";

TEST(TerminalCursorShape, FollowsTheModelOnceTheCursorShowsAndIsPutBack) {
  // clang-format off
  const ShapeCase cases[] = {
      {"the first shape is sent once the cursor shows", "xterm-256color", std::nullopt,
       {decscusr_underline, xterm_reset}, {decscusr_block}},
      {"insert shape is a block", "xterm-256color", CursorShape{3, 7},
       {decscusr_underline, decscusr_block, xterm_reset}, {}},
      {"overwrite shape is an underline", "xterm-256color", CursorShape{6, 7},
       {decscusr_underline, xterm_reset}, {decscusr_block}},
      {"Linux console insert", "linux", CursorShape{3, 7},
       {linux_underline, linux_block, linux_reset}, {decscusr_block}},
      {"Linux console overwrite", "linux", CursorShape{6, 7}, {linux_underline, linux_reset},
       {linux_block, decscusr_underline}},
      {"no way to set it", "vt100", CursorShape{3, 7}, {},
       {decscusr_block, linux_block, xterm_reset, linux_reset}},
      // The console's own cursor-visibility sequences reset its shape as well.
      {"Linux console shape outlasts hiding the cursor", "linux", CursorShape{3, 7},
       {linux_block, "\033[?25l\033[?1c", "\033[?25h\033[?0c", linux_block, linux_reset},
       {}, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PtyRun run = run_on_pty({.term = c.term}, [&] {
      auto terminal = TerminalScreen::open();
      if (!terminal) return 2;
      Console con;
      set_cursor_visible(con, true);
      terminal->show(con);
      if (c.set) set_cursor_shape(con, c.set->start, c.set->stop);
      terminal->show(con);
      if (c.hide_and_show) {
        set_cursor_visible(con, false);
        terminal->show(con);
        set_cursor_visible(con, true);
        terminal->show(con);
      }
      terminal->restore(con);
      return 0;
    });
    ASSERT_EQ(run.exit_code, 0);
    std::size_t from = 0;
    for (const auto& s : c.sent) {
      const auto at = run.output.find(s, from);
      EXPECT_NE(at, std::string::npos)
          << "missing or out of order: " << ::testing::PrintToString(s);
      if (at != std::string::npos) from = at + s.size();
    }
    if (c.sent.size() == 2) {
      EXPECT_LT(run.output.rfind(c.sent.front()), run.output.rfind(c.sent.back()))
          << "not put back at the end";
    }
    for (const auto& s : c.never) {
      EXPECT_EQ(run.output.find(s), std::string::npos) << ::testing::PrintToString(s);
    }
  }
}

// Until the cursor first shows, the terminal keeps its own shape, and nothing
// needs putting back.
TEST(TerminalCursorShape, AHiddenCursorSendsNoShape) {
  const PtyRun run = run_on_pty({.term = "xterm-256color"}, [&] {
    auto terminal = TerminalScreen::open();
    if (!terminal) return 2;
    Console con;
    terminal->show(con);
    set_cursor_shape(con, 3, 7);
    terminal->show(con);
    terminal->restore(con);
    return 0;
  });
  ASSERT_EQ(run.exit_code, 0);
  for (const auto& s : {decscusr_block, decscusr_underline, xterm_reset}) {
    EXPECT_EQ(run.output.find(s), std::string::npos) << ::testing::PrintToString(s);
  }
}

// --- opening and restoring --------------------------------------------------------------

TEST(TerminalOpen, UnusableTerminalsAreAStartUpFailureThatChangesNothing) {
  const std::optional<std::string> terms[] = {std::nullopt, "", "dumb", "no-such-terminal"};
  for (const auto& term : terms) {
    SCOPED_TRACE(term.value_or("(unset)"));
    const PtyRun run = run_on_pty({.term = term}, [] {
      try {
        TerminalScreen::open();
      } catch (const Ending& e) {
        const int tty = controlling_tty();
        if (!cooked(tty)) return 3;
        return e.reason == Ending::Reason::failure && e.number == startup_initialization ? 0 : 4;
      }
      return 5;
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "") << "the refused terminal was written to";
  }
}

TEST(TerminalOpen, WithoutAControllingTerminalTheRunIsHeadless) {
  const PtyRun run = run_on_pty({.controlling_terminal = false},
                                [] { return TerminalScreen::open() == nullptr ? 0 : 1; });
  EXPECT_EQ(run.exit_code, 0);
}

TEST(TerminalRestore, RawWhileOpenCookedAfterRestoreAndAfterTheDestructor) {
  const PtyRun run = run_on_pty({}, [] {
    const int tty = controlling_tty();
    {
      auto terminal = TerminalScreen::open();
      if (!terminal) return 2;
      terminal->show(Console{});
      if (cooked(tty)) return 3;
      terminal->restore(Console{});
      if (!cooked(tty)) return 4;
    }
    {
      auto terminal = TerminalScreen::open();
      terminal->show(Console{});
    }
    return cooked(tty) ? 0 : 5;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(count(run.output, "\033[?1049l"), 2u);
}

// --- size ------------------------------------------------------------------------------

Console framed_picture() {
  Console con;
  move_cursor(con, 1, 1);
  write_text(con, "\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int row = 2; row < window_bottom; ++row) {
    move_cursor(con, row, 1);
    write_text(con, "\xBA" + std::string(78, ' ') + "\xBA");
  }
  move_cursor(con, window_bottom, 1);
  write_text(con, "\xC8" + std::string(78, '\xCD') + "\xBC");
  return con;
}

const std::string grown_marker = "<<grown>>";

TEST(TerminalSize, TooSmallShowsWhatFitsAndTheNoticeGrownTheWholePicture) {
  const PtyRun run = run_on_pty({.rows = 20, .columns = 60}, [] {
    auto terminal = TerminalScreen::open();
    if (!terminal) return 2;
    const Console con = framed_picture();
    terminal->show(con);
    const int tty = controlling_tty();
    winsize grown{25, 80, 0, 0};
    ioctl(tty, TIOCSWINSZ, &grown);
    // Written between two draws, so the parent can tell them apart.
    if (write(tty, grown_marker.data(), grown_marker.size()) < 0) return 3;
    terminal->show(con);
    terminal->restore(con);
    return 0;
  });
  ASSERT_EQ(run.exit_code, 0);
  const auto split = run.output.find(grown_marker);
  ASSERT_NE(split, std::string::npos);
  const std::string small = run.output.substr(0, split);
  const std::string grown = run.output.substr(split, run.output.find("\033[?1049l") - split);
  EXPECT_NE(small.find("needs a terminal of 80 by 24"), std::string::npos);
  EXPECT_NE(small.find("╔═══"), std::string::npos) << "what fits is drawn";
  EXPECT_EQ(small.find("╗"), std::string::npos) << "column 80 does not fit in 60";
  EXPECT_EQ(grown.find("needs a terminal"), std::string::npos);
  EXPECT_NE(grown.find("╗"), std::string::npos);
  EXPECT_NE(grown.find("╚"), std::string::npos);
  EXPECT_GE(count(grown, "║"), 44u) << "the rows drawn before are drawn again";
}

// --- keys from the terminal --------------------------------------------------------------

TEST(TerminalKeys, KeysArriveDecodedAndAResizeBetweenThemLosesNone) {
  const PtyRun run = run_on_pty(
      {},
      [] {
        auto terminal = TerminalScreen::open();
        if (!terminal) return 2;
        Console con = picture_with("ready");
        auto keys = terminal->keys(con);
        // Nothing is typed until the wait has drawn "ready".
        const KeyCode first = keys->wait_key();
        const KeyCode second = keys->wait_key();
        write_text(con, " got two");
        const KeyCode third = keys->wait_key();
        terminal->restore(con);
        return first == 'a' && second == key::up && third == 'b' ? 0 : 4;
      },
      [typed = 0](const std::string& out, int master, pid_t) mutable {
        if (typed == 0 && out.find("ready") != std::string::npos) {
          typed = 1;
          (void)!write(master, "a\033[A", 4);
        } else if (typed == 1 && out.find("got two") != std::string::npos) {
          typed = 2;
          winsize grown{30, 100, 0, 0};
          ioctl(master, TIOCSWINSZ, &grown);
          (void)!write(master, "b", 1);
        }
      });
  EXPECT_EQ(run.exit_code, 0);
}

// What the child's main thread is blocked in, from /proc: -1 while it runs.
long blocked_in(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  in >> first;
  return first.empty() || first == "running" ? -1 : std::strtol(first.c_str(), nullptr, 10);
}

TEST(TerminalKeys, AnIdleWaitSleepsInTheKernelAndASignalEndsIt) {
  const PtyRun run = run_on_pty(
      {},
      [] {
        install_interruptions();
        auto terminal = TerminalScreen::open();
        if (!terminal) return 2;
        const Console con = picture_with("ready");
        auto keys = terminal->keys(con);
        try {
          keys->wait_key();
        } catch (const Ending& e) {
          terminal->restore(con);
          return e.reason == Ending::Reason::signal && e.signal_number == SIGTERM ? 0 : 3;
        }
        return 4;
      },
      [signalled = false](const std::string& out, int, pid_t child) mutable {
        if (signalled || out.find("ready") == std::string::npos) return;
        EXPECT_TRUE(testing::poll_until([&] { return blocked_in(child) == SYS_ppoll; }, 5s))
            << "the wait does not sleep in ppoll";
        signalled = true;
        kill(child, SIGTERM);
      });
  EXPECT_EQ(run.exit_code, 0);
}

// --- keys from standard input -------------------------------------------------------------

// Standard input swapped for a pipe the test writes into.
class PipedStdin : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    writer_ = fds[1];
  }
  void TearDown() override {
    end_input();
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }
  // Standard input as the program's piped keys are read from it.
  static std::unique_ptr<KeySource> piped_stdin_keys(std::function<void()> before_wait,
                                                     PipedText text) {
    return std::make_unique<PipedKeys>(stdin_pipe(), std::move(before_wait),
                                       [text] { return text; });
  }
  static bool ran_out(KeySource& keys) {
    try {
      keys.wait_key();
    } catch (const Ending& e) {
      return e.reason == Ending::Reason::keys_ran_out;
    }
    return false;
  }

  int saved_ = -1;
  int writer_ = -1;
};

TEST_F(PipedStdin, EveryByteIsOneOrdinaryKeyUntilTheInputEnds) {
  int waits = 0;
  // Typed only once the first key request has found nothing waiting.
  auto keys = piped_stdin_keys(
      [&] {
        if (++waits == 1) type(std::string("a\x1b\r\x00\xff", 5));
      },
      PipedText::bytes);
  const std::vector<KeyCode> expected{'a', 27, 13, 0, 255};
  std::vector<KeyCode> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(keys->wait_key());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(waits, 1) << "the rest were waiting: nothing to draw before them";
  end_input();
  EXPECT_TRUE(ran_out(*keys));
}

TEST_F(PipedStdin, AWaitDrawsFirstThenSleepsUntilAKeyComes) {
  int waits = 0;
  std::thread typist;
  auto keys = piped_stdin_keys(
      [&] {
        // The screen is drawn before the wait sleeps; the key only comes afterwards.
        if (++waits == 1) typist = std::thread([this] { type("z"); });
      },
      PipedText::bytes);
  EXPECT_EQ(keys->wait_key(), 'z');
  typist.join();
  EXPECT_GE(waits, 1);
}

TEST_F(PipedStdin, DiscardingDropsWhatWasTypedAlreadyAndKeepsWhatComesLater) {
  int waits = 0;
  auto keys = piped_stdin_keys(
      [&] {
        // Nothing is left after the discard: the request waits, and "d" comes.
        if (++waits == 1) type("d");
      },
      PipedText::bytes);
  type("abc");
  EXPECT_EQ(keys->wait_key(), 'a');  // the rest sits in the buffer
  keys->discard_waiting();
  EXPECT_EQ(keys->wait_key(), 'd');
  EXPECT_EQ(waits, 1);
  end_input();
  keys->discard_waiting();  // finds the end, and leaves it for the next request
  EXPECT_TRUE(ran_out(*keys));
}

}  // namespace
}  // namespace tavrel
