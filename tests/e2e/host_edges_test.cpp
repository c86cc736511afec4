// Where the real binary meets the host: every signal that would end it, a
// file-size limit, keys typed ahead, Alt and the keys a terminfo entry lacks,
// piped UTF-8, piped keys beside a terminal that cannot be drawn on, and keys
// that run out. Child processes show exit codes and streams, tmux what a user's
// terminal is left as.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "tests/child_process.hpp"
#include "tests/controlling_pty.hpp"
#include "tests/process_state.hpp"
#include "tests/reference_conversion.hpp"
#include "tests/report_pattern.hpp"
#include "tests/tmux_session.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string source_text = "\"a,b\",c\r\n";
const std::string converted_text = "a\tb\tc\r\n";
const std::string frame_top = "╔" + [] {
  std::string s;
  for (int i = 0; i < 78; ++i) s += "═";
  return s;
}() + "╗";

// --- signals ----------------------------------------------------------------------

struct SignalCase {
  const char* name;
  int number;
  bool crash;  // dies by the signal itself, after putting the terminal back
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << "SIG" << c.name; }

const SignalCase signal_cases[] = {
    {"QUIT", SIGQUIT, false},     {"USR1", SIGUSR1, false},     {"USR2", SIGUSR2, false},
    {"ALRM", SIGALRM, false},     {"VTALRM", SIGVTALRM, false}, {"PROF", SIGPROF, false},
    {"XCPU", SIGXCPU, false},     {"IO", SIGIO, false},         {"PWR", SIGPWR, false},
    {"STKFLT", SIGSTKFLT, false}, {"RTMIN", SIGRTMIN, false},   {"RTMAX", SIGRTMAX, false},
    {"SEGV", SIGSEGV, true},      {"BUS", SIGBUS, true},        {"FPE", SIGFPE, true},
    {"ILL", SIGILL, true},        {"ABRT", SIGABRT, true},      {"TRAP", SIGTRAP, true},
    {"SYS", SIGSYS, true},
};

std::string signal_case_name(const ::testing::TestParamInfo<SignalCase>& info) {
  return info.param.name;
}

// The program with no terminal and a key pipe the test keeps open, so that after
// the keys it was given it sleeps in its key wait.
class WaitingRun {
 public:
  WaitingRun(const TempFolder& folder, std::string_view typed) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string binary = tavrel_binary().string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      setsid();
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      dup2(fds[0], 0);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      execl(binary.c_str(), "tavrel", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    keys_ = fds[1];
    if (write(keys_, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
      throw std::runtime_error("write");
  }
  ~WaitingRun() {
    close(keys_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;

  bool sleeps_in_key_wait() const { return comes_to(pid_, SYS_ppoll); }
  void send(int signal_number) const { kill(pid_, signal_number); }
  // The wait status.
  int ended() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, EndTheRunWithTheirNumberOrCrashByThemselves) {
  const SignalCase& c = GetParam();
  TempFolder folder;
  WaitingRun run(folder, "C:");
  ASSERT_TRUE(run.sleeps_in_key_wait());
  run.send(c.number);
  const int status = run.ended();
  if (c.crash) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.number);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.number);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, Signals, ::testing::ValuesIn(signal_cases), signal_case_name);

// The limit is one block; the signal it raises is left at its default.
TEST(FileSizeLimit, IsAFullDiskWithATruePrefix) {
  TempFolder folder;
  std::string source;
  while (source.size() < (1u << 20)) source += "\"north, 12\",3.5,x\r\n";
  folder.write("data.csv", source);
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rdata.csv\rout.txt\r";
  o.in_child = [] {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto r = run_tavrel(o);
  ASSERT_EQ(r.signal, 0) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_code, 61);
  EXPECT_TRUE(is_report(r.out, "Disk full")) << r.out;
  const std::string expected = converted_by_reference(source);
  const std::string written = folder.read("OUT.TXT");
  EXPECT_LE(written.size(), std::size_t{1} << 16);
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(folder.read("data.csv"), source);
}

// --- piped keys ---------------------------------------------------------------------

struct PipedCase {
  const char* name;
  std::vector<const char*> environment;  // NAME=value, with LC_ALL, LC_CTYPE and LANG unset
  std::string typed;                     // in the Source File field, before the name
};

// Each case types something and takes it back again with Backspace, so the
// source is found only when every key was counted as it should be.
TEST(PipedKeys, AreUtf8CharactersInAUtf8LocaleAndBytesElsewhere) {
  const PipedCase cases[] = {
      {"e acute is one key", {"LC_ALL=C.UTF-8"}, "\xC3\xA9\b"},
      {"the euro sign is no key", {"LC_ALL=C.UTF-8"}, "\xE2\x82\xAC"},
      {"an invalid byte is a key", {"LC_ALL=C.UTF-8"}, "\xE9\b"},
      {"a character cut short is a key a byte", {"LC_ALL=C.UTF-8"}, "\xE2\x82\b\b"},
      {"outside UTF-8 every byte is a key", {"LC_ALL=C"}, "\xC3\xA9\b\b"},
      {"the character type alone decides", {"LANG=C.UTF-8", "LC_CTYPE=C"}, "\xC3\xA9\b\b"},
      {"LANG gives it when nothing else does", {"LANG=C.UTF-8"}, "\xC3\xA9\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write("data.csv", source_text);
    ChildOptions o;
    o.folder = folder.path();
    o.keys = "\r" + c.typed + "data.csv\rout.txt\r";
    o.in_child = [&c] {
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
      for (const char* entry : c.environment) putenv(const_cast<char*>(entry));
    };
    const auto r = run_tavrel(o);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(folder.read("OUT.TXT"), converted_text);
  }
}

TEST(PipedKeys, ThatRunOutAreSaidOnStandardError) {
  TempFolder folder;
  ChildOptions o;
  o.folder = folder.path();
  o.keys = "\rdata";
  const auto r = run_tavrel(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tavrel: key input ended before the conversion\n");
  EXPECT_EQ(r.out, "");
}

// No key at all, from an input that is closed or empty: the second line says
// how keys are given.
TEST(PipedKeys, ThatRunOutBeforeThePathFieldSayHowKeysAreGiven) {
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "empty");
    TempFolder folder;
    ChildOptions o;
    o.folder = folder.path();
    o.close_stdin = closed;
    const auto r = run_tavrel(o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "tavrel: key input ended before the conversion\n"
              "tavrel: keys come on standard input, each character a key and CR for Enter: "
              "printf '\\rdata.csv\\rout.txt\\r' | tavrel\n");
    EXPECT_EQ(r.out, "");
  }
}

// A run that does without the terminal neither writes to it nor says anything
// of it: why it could not be drawn on is no concern of a headless run.
TEST(PipedKeys, BesideATerminalThatCannotBeDrawnOnRunHeadless) {
  const std::optional<std::string> terms[] = {std::nullopt, "", "dumb", "no-such-terminal"};
  for (const auto& term : terms) {
    SCOPED_TRACE(term.value_or("TERM unset"));
    TempFolder folder;
    folder.write("data.csv", source_text);
    ControllingPty pty;
    ASSERT_TRUE(pty.ready());
    ChildOptions o;
    o.folder = folder.path();
    o.keys = "\rdata.csv\rout.txt\r";
    o.in_child = [&] {
      pty.take_in_child();
      if (term) {
        setenv("TERM", term->c_str(), 1);
      } else {
        unsetenv("TERM");
      }
    };
    const auto r = run_tavrel(o);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "") << "a headless run spoke of the terminal";
    EXPECT_EQ(folder.read("OUT.TXT"), converted_text);
    EXPECT_EQ(pty.written(), "") << "the terminal was written to";
  }
}

// --- in a terminal ------------------------------------------------------------------

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  std::unique_ptr<TmuxSession> start(const std::string& command,
                                     std::string term = "xterm-256color") {
    TmuxOptions o;
    o.folder = folder.path();
    o.command = command;
    o.term = std::move(term);
    return std::make_unique<TmuxSession>(o);
  }

  static std::string tavrel() { return shell_quoted(tavrel_binary().string()); }

  // The program under a shell that writes its pid first.
  std::string tavrel_with_pid() const {
    return "sh -c 'echo $$ > " + pid_file() + "; exec \"$0\"' " + tavrel();
  }
  std::string pid_file() const { return (folder.path() / "tavrel.pid").string(); }

  static bool wait_for_start_screen(TmuxSession& tmux) {
    return tmux.wait_for_row(1, "╔") && tmux.wait_for_row(8, "Path:");
  }

  TempFolder folder;
};

class SignalsInTmux : public InTmux, public ::testing::WithParamInterface<SignalCase> {};

// Under dash, which leaves the terminal as the program left it.
TEST_P(SignalsInTmux, LeaveTheTerminalAsItWas) {
  const SignalCase& c = GetParam();
  auto tmux = start("ulimit -c 0; " + tavrel_with_pid());
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  ASSERT_TRUE(tmux->alternate_on());
  ASSERT_EQ(kill(std::stoi(folder.read("tavrel.pid")), c.number), 0);
  EXPECT_EQ(tmux->wait_for_exit(), 128 + c.number);
  EXPECT_TRUE(stty_shows_cooked_mode(tmux->stty_after())) << tmux->stty_after();
  EXPECT_FALSE(tmux->alternate_on());
  // An ending through the closing steps leaves the final picture as well.
  if (!c.crash) {
    EXPECT_EQ(tmux->capture()[0], frame_top) << format_rows(tmux->capture());
  }
}

INSTANTIATE_TEST_SUITE_P(Each, SignalsInTmux, ::testing::ValuesIn(signal_cases), signal_case_name);

// Keys typed after the one that answers the key prompt go nowhere: the shell
// that reads the terminal next must not run them.
TEST_F(InTmux, KeysTypedAheadAreNotLeftToTheShell) {
  auto tmux = start(tavrel() + "; PS1='shell> ' sh");
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  tmux->send_keys({"Enter"});
  tmux->send_text("missing.csv");
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(12, "Hit any key to return to system"));
  // One tmux command: the keys reach the terminal together, before the program ends.
  tmux->send_keys({"x", "touch TYPED", "Enter"});
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [](const std::string& row) { return row.starts_with("shell>"); });
      },
      "the shell's prompt"));
  tmux->send_text("touch DONE");
  tmux->send_keys({"Enter"});
  tmux->send_text("exit");
  tmux->send_keys({"Enter"});
  EXPECT_TRUE(tmux->wait_for_exit().has_value());
  EXPECT_TRUE(fs::exists(folder / "DONE")) << "the shell did not read the terminal";
  // Typed in raw mode, Enter is a CR: the shell takes the line with the next one
  // and creates "TYPED\rtouch" instead.
  for (const auto& name : folder.names()) {
    EXPECT_FALSE(name.starts_with("TYPED"))
        << "the shell ran keys typed ahead: " << ::testing::PrintToString(name);
  }
}

TEST_F(InTmux, AltWithALetterEndsTheFieldAndTypesNothing) {
  auto tmux = start(tavrel());
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  tmux->send_keys({"M-x"});
  tmux->send_text("y");  // the next field's first key, to know when the Alt key is done
  ASSERT_TRUE(tmux->wait_for_row(9, "Source File:["));
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) { return rows[8].find('y') != std::string::npos; },
      "the y in the Source File field"));
  const ScreenRows rows = tmux->capture();
  EXPECT_TRUE(rows[7].starts_with("║Path:       [C:\\ ")) << format_rows(rows);
  EXPECT_TRUE(rows[8].starts_with("║Source File:[y ")) << format_rows(rows);
}

// vt100's terminfo entry has no Ins: tmux sends the VT220 sequence all the same.
TEST_F(InTmux, InsertWorksWhereTheTerminfoEntryLacksIt) {
  auto tmux = start(tavrel(), "vt100");
  ASSERT_TRUE(wait_for_start_screen(*tmux));
  tmux->send_keys({"IC"});
  tmux->send_text("x");
  ASSERT_TRUE(tmux->wait_until(
      [](const ScreenRows& rows) {
        return rows[7].find('x') != std::string::npos || rows[8].find('x') != std::string::npos;
      },
      "the x typed after Ins"));
  const ScreenRows rows = tmux->capture();
  EXPECT_TRUE(rows[7].starts_with("║Path:       [xC:\\ ")) << format_rows(rows);
  EXPECT_EQ(rows[8].find("Source File:"), std::string::npos) << format_rows(rows);
}

}  // namespace
}  // namespace tavrel::testing
