// What a user sees in a real terminal: tavrel and the terminal module's probe run
// in a private tmux at a fixed size; the tests type, resize and signal, and read
// the screen, the cursor, the exit status and the terminal's mode afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/child_process.hpp"
#include "tests/controlling_pty.hpp"
#include "tests/tmux_session.hpp"

namespace tavrel::testing {
namespace {

const std::string frame_top = "╔" + [] {
  std::string s;
  for (int i = 0; i < 78; ++i) s += "═";
  return s;
}() + "╗";
const std::string size_notice = "needs a terminal of 80 by 24";

bool starts_with(const ScreenRows& rows, int row, std::string_view text) {
  return row <= static_cast<int>(rows.size()) && rows[row - 1].starts_with(text);
}

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  std::unique_ptr<TmuxSession> start(const std::string& command, int rows = 25,
                                     std::string lang = "C.UTF-8",
                                     std::string term = "xterm-256color") {
    TmuxOptions o;
    o.folder = folder.path();
    o.command = command;
    o.rows = rows;
    o.lang = std::move(lang);
    o.term = std::move(term);
    return std::make_unique<TmuxSession>(o);
  }

  void expect_restored(TmuxSession& tmux) {
    EXPECT_TRUE(stty_shows_cooked_mode(tmux.stty_after())) << tmux.stty_after();
  }

  TempFolder folder;
};

// --- the real binary ----------------------------------------------------------

// The first field shows the overwrite shape (an underline) before the first key
// is read, so that the first Ins already shows a change; the terminal's own
// shape is put back at the end. Recorded on a terminal of the test's own: no
// key is typed until the shape has come.
TEST(CursorShapeOnATerminal, TheOverwriteShapeIsSentBeforeTheFirstKey) {
  const std::string underline = "\033[3 q";  // DECSCUSR, by xterm's Ss
  const std::string reset = "\033[2 q";      // xterm's Se
  TempFolder folder;
  ControllingPty pty(25, 80);
  ASSERT_TRUE(pty.ready());
  std::string seen;
  bool shape_before_keys = false;
  // Waits for text on the terminal, a bounded time.
  const auto wait_for = [&](std::string_view text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
      seen += pty.written();
      std::this_thread::yield();
    }
    return seen.find(text) != std::string::npos;
  };
  std::thread typist([&] {
    shape_before_keys = wait_for(underline);
    // Path kept, Source File left empty: 68, and a key at its prompt.
    pty.type("\r\r");
    wait_for("Hit any key");
    pty.type("x");
  });
  ChildOptions o;
  o.folder = folder.path();
  o.in_child = [&] {
    pty.take_in_child();
    const int tty = open("/dev/tty", O_RDWR);
    if (tty < 0 || dup2(tty, 0) < 0) _exit(125);
    setenv("TERM", "xterm-256color", 1);
  };
  const ChildResult r = run_tavrel(o);
  typist.join();
  seen += pty.written();
  EXPECT_TRUE(shape_before_keys) << "no underline before the first key";
  EXPECT_EQ(r.exit_code, 68) << r.out << r.err;
  EXPECT_NE(seen.rfind(reset), std::string::npos) << "the terminal's shape was not put back";
  EXPECT_LT(seen.find(underline), seen.rfind(reset));
}

class TavrelInTmux : public InTmux {
 protected:
  std::string tavrel() const { return shell_quoted(tavrel_binary().string()); }

  bool wait_for_start_screen(TmuxSession& tmux) {
    return tmux.wait_for_row(1, "╔") && tmux.wait_for_row(8, "Path:");
  }

  // A missing source typed at the start: the report, the prompt that waits for
  // its key, and the end by 53 with the terminal as it was.
  void leave_at_a_missing_source(TmuxSession& tmux) {
    ASSERT_TRUE(wait_for_start_screen(tmux));
    tmux.send_keys({"Enter"});
    tmux.send_text("missing.csv");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_row(10, "File not found in module TAVREL4  at address"));
    ASSERT_TRUE(tmux.wait_for_row(12, "Hit any key to return to system"));
    EXPECT_EQ(tmux.exit_status(), std::nullopt) << "ended before the key";

    tmux.send_keys({"x"});
    EXPECT_EQ(tmux.wait_for_exit(), 53);
    expect_restored(tmux);
  }
};

// The hint after the run goes to a file here, so that the final picture keeps
// its rows above the shell's line.
TEST_F(TavrelInTmux, MissingSourceIsReportedAndTheTerminalComesBack) {
  auto tmux = start(tavrel() + " 2>hint.txt");
  ASSERT_NO_FATAL_FAILURE(leave_at_a_missing_source(*tmux));
  // The final picture stays on the normal screen, the shell's line right below it.
  ASSERT_TRUE(tmux->wait_for_row(25, "[exit 53]"));
  const ScreenRows rows = tmux->capture();
  EXPECT_EQ(rows[0], frame_top) << format_rows(rows);
  EXPECT_TRUE(starts_with(rows, 9, "║Source File:[missing.csv ]")) << format_rows(rows);
  EXPECT_TRUE(starts_with(rows, 10, "File not found")) << format_rows(rows);
  EXPECT_TRUE(starts_with(rows, 12, "Hit any key to return to system")) << format_rows(rows);
  EXPECT_EQ(folder.read("hint.txt"),
            "tavrel: C:\\MISSING.CSV is not in C:\\; tavrel --names lists the names to type\n");
}

// Standard output sent to a file: the report goes there, and the screen shows
// it too, with the key prompt waiting for the key as on the terminal.
TEST_F(TavrelInTmux, AReportToAFileIsSeenOnTheScreenWhereThePromptWaits) {
  auto tmux = start(tavrel() + " >log 2>hint.txt");
  ASSERT_NO_FATAL_FAILURE(leave_at_a_missing_source(*tmux));
  const std::string log = folder.read("log");
  EXPECT_TRUE(log.starts_with("\r\nFile not found in module TAVREL4  at address ")) << log;
  EXPECT_TRUE(log.ends_with("\r\n")) << log;
  EXPECT_EQ(log.find("Hit any key"), std::string::npos) << "the prompt is for the screen: " << log;
  EXPECT_EQ(log.size(), 2 + 54 + 2u) << log;
  const ScreenRows rows = tmux->capture();
  EXPECT_TRUE(starts_with(rows, 10, "File not found")) << format_rows(rows);
}

TEST_F(TavrelInTmux, AnEightyByTwentyFourTerminalShowsTheWholeFrame) {
  auto tmux = start(tavrel(), 24);
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  const ScreenRows rows = tmux->capture();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], frame_top);
  EXPECT_TRUE(rows[23].starts_with("╚") && rows[23].ends_with("╝")) << format_rows(rows);
  EXPECT_EQ(rows[23].find(size_notice), std::string::npos);
  EXPECT_EQ(tmux->cursor(), (PaneCursor{8, 15, true}));
}

TEST_F(TavrelInTmux, TooSmallATerminalShowsTheNoticeAndGrownBackTheWholePicture) {
  auto tmux = start(tavrel());
  ASSERT_TRUE(wait_for_start_screen(*tmux));

  tmux->resize(60, 20);
  ASSERT_TRUE(tmux->wait_for_row(20, size_notice));
  EXPECT_TRUE(starts_with(tmux->capture(), 1, "╔═══")) << "what fits is still drawn";
  // Typed while the terminal is too small: every key must still reach the field.
  tmux->send_text("C:\\sub");
  ASSERT_TRUE(tmux->wait_for_row(8, "[C:\\sub "));

  tmux->resize(80, 25);
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) {
        return rows[0] == frame_top && rows[23].ends_with("╝") &&
               rows[19].find(size_notice) == std::string::npos;
      },
      "the whole frame again, without the notice"));
  tmux->send_text("\\x");
  ASSERT_TRUE(tmux->wait_for_row(8, "[C:\\sub\\x" + std::string(14, ' ') + "]"));
  EXPECT_EQ(tmux->cursor(), (PaneCursor{8, 23, true}));
}

TEST_F(TavrelInTmux, TermSignalEndsTheRunAndRestoresTheTerminal) {
  const std::string pid_file = (folder.path() / "tavrel.pid").string();
  auto tmux = start("sh -c 'echo $$ > " + pid_file + "; exec \"$0\"' " + tavrel());
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  const pid_t pid = std::stoi(folder.read("tavrel.pid"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(tmux->wait_for_exit(), 128 + SIGTERM);
  expect_restored(*tmux);
}

// A TERM this host has no entry for is drawn by its family's entry, and the run
// says which once the terminal is back; with no entry that can draw, one line
// says what to do.
TEST_F(TavrelInTmux, ATermWithoutAnEntryIsDrawnAsItsFamilyAndSaysSo) {
  auto tmux = start("TERM=xterm-ghostty " + tavrel() + " 2>note.txt");
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  tmux->send_keys({"Enter"});
  tmux->send_text("missing.csv");
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(12, "Hit any key to return to system"));
  tmux->send_keys({"x"});
  EXPECT_EQ(tmux->wait_for_exit(), 53);
  expect_restored(*tmux);
  EXPECT_EQ(folder.read("note.txt"),
            "tavrel: TERM=xterm-ghostty has no terminfo entry here; drawn as xterm\n"
            "tavrel: C:\\MISSING.CSV is not in C:\\; tavrel --names lists the names to type\n");
}

TEST_F(TavrelInTmux, ATermNoEntryCanDrawOnEndsWithOneLineSayingWhatToDo) {
  const std::string advice = " here; install it or set TERM=xterm-256color\n";
  struct Case {
    const char* setting;
    std::string note;
  };
  const Case cases[] = {
      {"TERM=ghostty", "tavrel: no terminfo entry for TERM=ghostty" + advice},
      {"TERM=nosuch-ghostty", "tavrel: no terminfo entry for TERM=nosuch-ghostty" + advice},
      {"TERM=dumb",
       "tavrel: TERM=dumb is a terminal that cannot move the cursor; set TERM=xterm-256color\n"},
      {"TERM=", "tavrel: TERM is empty; set TERM=xterm-256color\n"},
      {"-u TERM", "tavrel: TERM is not set; set TERM=xterm-256color\n"},
      {"TERM=\"$(printf 'x\\033[2Jy')\"", "tavrel: no terminfo entry for TERM=x\\x1b[2Jy" + advice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    auto tmux = start("env " + std::string(c.setting) + " " + tavrel() + " 2>note.txt");
    EXPECT_EQ(tmux->wait_for_exit(), 1);
    const ScreenRows rows = tmux->capture();
    EXPECT_EQ(rows[1], "Error during run-time initialization") << format_rows(rows);
    EXPECT_EQ(folder.read("note.txt"), c.note);
  }
}

// --- the probe: keys, cursor, fallbacks, piped keys -----------------------------

class ProbeInTmux : public InTmux {
 protected:
  static std::string probe() { return shell_quoted(TAVREL_PROBE); }

  bool wait_for_ready(TmuxSession& tmux) { return tmux.wait_for_row(2, "probe ready"); }

  // The keys row ends with these codes.
  static bool lists(const ScreenRows& rows, std::string_view codes) {
    const std::string row = rows[2].substr(0, rows[2].rfind("║"));
    const auto end = row.find_last_not_of(' ');
    return end != std::string::npos && std::string_view(row).substr(0, end + 1).ends_with(codes);
  }
  bool wait_for_listed(TmuxSession& tmux, std::string_view codes) {
    return tmux.wait_until([&](const ScreenRows& rows) { return lists(rows, codes); },
                           "the keys row ending in \"" + std::string(codes) + "\"");
  }
};

class ProbeKeys : public ProbeInTmux, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProbeKeys, KeysAsTmuxSendsThemDecodeToKeyCodes) {
  auto tmux = start(probe(), 25, "C.UTF-8", GetParam());
  ASSERT_TRUE(wait_for_ready(*tmux));
  tmux->send_keys({"Home", "End", "PageUp", "PageDown", "IC", "DC", "Up", "Down", "Left", "Right"});
  ASSERT_TRUE(wait_for_listed(*tmux, "keys: -71 -79 -73 -81 -82 -83 -72 -80 -75 -77"));
  tmux->send_keys({"F1", "F4", "F5", "F10", "F11", "F12"});
  ASSERT_TRUE(wait_for_listed(*tmux, "-59 -62 -63 -68 -133 -134"));
  tmux->send_keys({"BSpace", "C-h", "Enter", "C-j", "C-c", "Tab"});
  ASSERT_TRUE(wait_for_listed(*tmux, "8 8 13 13 3 9"));
  tmux->send_text("é€a");
  ASSERT_TRUE(wait_for_listed(*tmux, "130 97"));
  tmux->send_keys({"M-a", "M-Q", "M-1", "M-0"});
  ASSERT_TRUE(wait_for_listed(*tmux, "-30 -16 -120 -129"));
  // Nothing follows this Esc: it must come through on the short delay alone.
  tmux->send_keys({"Escape"});
  ASSERT_TRUE(wait_for_listed(*tmux, "-129 27"));
}

INSTANTIATE_TEST_SUITE_P(Terms, ProbeKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "vt100"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

TEST_F(ProbeInTmux, TheCursorFollowsTheModel) {
  auto tmux = start(probe());
  ASSERT_TRUE(wait_for_ready(*tmux));
  EXPECT_EQ(tmux->cursor(), (PaneCursor{10, 20, true}));
  tmux->send_keys({"Down"});
  ASSERT_TRUE(wait_for_listed(*tmux, "-80"));
  EXPECT_EQ(tmux->cursor(), (PaneCursor{11, 20, true}));
  tmux->send_keys({"h"});
  ASSERT_TRUE(wait_for_listed(*tmux, "104"));
  EXPECT_FALSE(tmux->cursor().visible);
  tmux->send_keys({"s"});
  ASSERT_TRUE(wait_for_listed(*tmux, "115"));
  EXPECT_EQ(tmux->cursor(), (PaneCursor{11, 20, true}));
}

TEST_F(ProbeInTmux, TheFinalPictureStaysAboveTheShellLine) {
  auto tmux = start(probe());
  ASSERT_TRUE(wait_for_ready(*tmux));
  tmux->send_keys({"Home", "q"});
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  expect_restored(*tmux);
  ASSERT_TRUE(tmux->wait_for_row(25, "[exit 0]"));
  const ScreenRows rows = tmux->capture();
  EXPECT_EQ(rows[0], frame_top);
  EXPECT_TRUE(starts_with(rows, 2, "║ probe ready")) << format_rows(rows);
  EXPECT_TRUE(starts_with(rows, 3, "║ keys: -71 113")) << format_rows(rows);
  EXPECT_TRUE(starts_with(rows, 24, "╚")) << format_rows(rows);
}

TEST_F(ProbeInTmux, OutsideUtf8TheFrameFallsBack) {
  auto tmux = start(probe(), 25, "C");
  ASSERT_TRUE(wait_for_ready(*tmux));
  // The double lines are drawn with the terminal's alternate (single) line set,
  // which tmux keeps as the set's own letters: l, q and k make the top line.
  const std::string alternate_top = "l" + std::string(78, 'q') + "k";
  EXPECT_EQ(tmux->capture()[0], alternate_top) << format_rows(tmux->capture());
  EXPECT_TRUE(starts_with(tmux->capture(), 2, "x probe ready"));
  tmux->send_keys({"q"});
  EXPECT_EQ(tmux->wait_for_exit(), 0);
  // The picture printed afterwards has no line set to use: plain ASCII.
  ASSERT_TRUE(tmux->wait_for_row(25, "[exit 0]"));
  EXPECT_EQ(tmux->capture()[0], "+" + std::string(78, '=') + "+");
  EXPECT_TRUE(starts_with(tmux->capture(), 2, "| probe ready"));
}

TEST_F(ProbeInTmux, PipedKeysStillLetTheScreenFollowResizes) {
  const std::string fifo = (folder.path() / "keys").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing (and reading, so the open does not wait) by the test.
  const int keys = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(keys, 0);
  auto tmux = start(probe() + " --stdin < " + shell_quoted(fifo));
  ASSERT_TRUE(wait_for_ready(*tmux));

  tmux->resize(60, 20);
  EXPECT_TRUE(tmux->wait_for_row(20, size_notice));
  tmux->resize(80, 25);
  EXPECT_TRUE(tmux->wait_until([](const ScreenRows& rows) { return rows[0] == frame_top; },
                               "the whole frame again"));

  ASSERT_EQ(write(keys, "ab", 2), 2);
  EXPECT_TRUE(wait_for_listed(*tmux, "keys: 97 98"));
  close(keys);  // the end of the input ends the run
  EXPECT_EQ(tmux->wait_for_exit(), 1);
  expect_restored(*tmux);
}

}  // namespace
}  // namespace tavrel::testing
