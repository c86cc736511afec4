// The cursor shape sequences by terminal type, each read from the terminal
// type's real terminfo entry; one entry made here has Ss without Se.
#include "runtime/posix/cursor_shapes.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "runtime/posix/curses_variables.hpp"

#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

// The sequences of term with its entry as the current one.
ShapeSequences sequences_of(const char* term) {
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    ADD_FAILURE() << "no terminfo entry " << term;
    return {};
  }
  ShapeSequences s = shape_sequences(term);
  del_curterm(cur_term);
  return s;
}

TEST(ShapeSequences, ByTerminalType) {
  struct Case {
    const char* term;
    ShapeSequences expected;
  };
  const Case cases[] = {
      {"linux", {"\033[?6c", "\033[?2c", "\033[?0c"}},
      {"linux-16color", {"\033[?6c", "\033[?2c", "\033[?0c"}},
      {"xterm-256color", {"\033[1 q", "\033[3 q", "\033[2 q"}},
      {"tmux-256color", {"\033[1 q", "\033[3 q", "\033[2 q"}},
      // Its own reset: the default, a blinking block there.
      {"vte-256color", {"\033[1 q", "\033[3 q", "\033[1 q"}},
      {"vt100", {"", "", ""}},
      {"screen", {"", "", ""}},
  };
  for (const auto& c : cases) {
    const ShapeSequences got = sequences_of(c.term);
    EXPECT_EQ(got.block, c.expected.block) << c.term;
    EXPECT_EQ(got.underline, c.expected.underline) << c.term;
    EXPECT_EQ(got.reset, c.expected.reset) << c.term;
  }
}

TEST(ShapeSequences, WithoutSeTheResetIsSsOfZero) {
  const testing::TempFolder folder;
  folder.write("entry.src",
               "shape-only|cursor shape without its reset,\n"
               "\tcup=\\E[%i%p1%d;%p2%dH, Ss=\\E[%p1%d q,\n");
  const std::string compile = "tic -x -o " + folder.path().string() + " " +
                              (folder / "entry.src").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  const char* before = std::getenv("TERMINFO");
  const std::string kept = before ? before : "";
  setenv("TERMINFO", folder.path().c_str(), 1);
  const ShapeSequences got = sequences_of("shape-only");
  if (before) {
    setenv("TERMINFO", kept.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  EXPECT_EQ(got.block, "\033[1 q");
  EXPECT_EQ(got.underline, "\033[3 q");
  EXPECT_EQ(got.reset, "\033[0 q");
}

}  // namespace
}  // namespace tavrel
