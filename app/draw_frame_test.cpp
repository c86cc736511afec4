// The frame in the console model: pictures after draw_frame, the cursor it
// leaves, and the failure that leaves the screen untouched.
#include "app/draw_frame.hpp"

#include <gtest/gtest.h>

#include "tests/ending_of.hpp"

#include <optional>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"

namespace tavrel {
namespace {

// Each test draws into a Console held in memory, then compares what picture_row gives for the
// screen rows with text built here, and checks the cursor's row, column and visibility. One test
// frames the whole screen, a table of small frames runs over a screen of filler, and the last test
// feeds in widths that must fail. For the table, expected_rows widens a case's small window to 25
// full rows, so a stray write far from the frame shows up as well.
constexpr char filler = '.';  // shows every cell the frame must not write

// Appends a string piece by piece because a box character is several bytes in UTF-8, so the
// count-and-char constructor of std::string cannot repeat it. A count of 0 or less gives an empty
// text.
std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Sets the cells directly, so filling the screen moves no cursor and scrolls nothing. The cursor
// then starts visible at row 1, column 1, which lets a case tell whether draw_frame hid it.
Console filled_console() {
  Console con;
  for (auto& row : con.cells) row.fill(filler);
  move_cursor(con, 1, 1, true);
  return con;
}

using testing::ending_of;

TEST(DrawFrame, WholeScreenFrameLeavesRow25AndAPendingWrap) {
  Console con;
  // The marker sits just below the frame: a scroll caused by the last corner would move it up and
  // lose the top edge.
  move_cursor(con, 25, 1);
  write_text(con, "row 25 marker");

  draw_frame(con, 1, 24, 1, 80, FrameStyle::double_line);

  // 1 + 78 + 1 cells fill the 80 columns, though the string is longer in bytes.
  const std::string side_row = "║" + std::string(78, ' ') + "║";
  EXPECT_EQ(picture_row(con, 1), "╔" + repeated("═", 78) + "╗");
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(picture_row(con, r), side_row) << "row " << r;
  EXPECT_EQ(picture_row(con, 24), "╚" + repeated("═", 78) + "╝");
  EXPECT_EQ(picture_row(con, 25), "row 25 marker" + std::string(67, ' '));
  // The last corner went into column 80. The cursor waits there instead of moving on to row 25.
  EXPECT_EQ(con.row, 24);
  EXPECT_EQ(con.column, 80);
  EXPECT_TRUE(con.pending_wrap);
  EXPECT_FALSE(con.visible);
}

// A small frame on a screen of filler; `window` is the expected picture of a
// rectangle from (window_top, window_left), and everything outside it stays filler.
struct FrameCase {
  const char* name;
  int top, bottom, left, right;
  FrameStyle style;
  // Both count from 1, like the frame's own rows and columns.
  int window_top, window_left;
  // One string for each screen row from window_top down, each right - left + 3 cells wide;
  // expected_rows relies on that width without measuring it.
  std::vector<std::string> window;
  int row, column;  // the cursor afterwards
  bool visible;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for a parameter.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> expected_rows(const FrameCase& c) {
  std::vector<std::string> rows(25, std::string(80, filler));
  for (std::size_t i = 0; i < c.window.size(); ++i) {
    // window_top counts from 1 and the vector from 0: with window_top 2, the first window string
    // lands in rows[1], which is screen row 2.
    std::string& row = rows[static_cast<std::size_t>(c.window_top - 1) + i];
    // Counted in cells, not bytes: the box characters take three bytes in UTF-8.
    const int before = c.window_left - 1;
    // For left 10 and right 14 with window_left 9, before is 8, the window takes 7 cells and after
    // is 65, together 80. A window reaching past column 80 would make this negative, and the cast
    // below would turn it into a huge length.
    const int after = 80 - before - (c.right - c.left + 3);
    row = std::string(static_cast<std::size_t>(before), filler) + c.window[i] +
          std::string(static_cast<std::size_t>(after), filler);
  }
  return rows;
}

class DrawFrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DrawFrameCases, DrawsThePictureAndLeavesTheCursor) {
  const FrameCase& c = GetParam();
  Console con = filled_console();
  draw_frame(con, c.top, c.bottom, c.left, c.right, c.style);
  const auto rows = expected_rows(c);
  // Going over the full screen, not just the window, catches writes outside the rectangle.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(picture_row(con, r), rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
  EXPECT_EQ(con.row, c.row);
  EXPECT_EQ(con.column, c.column);
  EXPECT_EQ(con.visible, c.visible);
}

// Windows are one cell wider than the frame on every side.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Styles, DrawFrameCases,
    ::testing::Values(
        FrameCase{"two_columns_wide", 3, 6, 10, 11, FrameStyle::double_line, 2, 9,
                  {"....",
                   ".╔╗.",
                   ".║║.",
                   ".║║.",
                   ".╚╝.",
                   "...."},
                  6, 12, false},
        FrameCase{"two_columns_wide_blanks_one_column", 3, 6, 10, 11, FrameStyle::blank_only,
                  2, 9,
                  {"....",
                   ". ..",
                   ". ..",
                   ". ..",
                   ". ..",
                   "...."},
                  6, 11, false},
        FrameCase{"one_row_ends_as_the_bottom_edge", 5, 5, 10, 14, FrameStyle::double_line, 4,
                  9,
                  {".......",
                   ".╚═══╝.",
                   "......."},
                  5, 15, false},
        FrameCase{"top_below_bottom_blanks_nothing", 6, 4, 10, 14, FrameStyle::double_line, 3,
                  9,
                  {".......",
                   ".╚═══╝.",
                   ".......",
                   ".╔═══╗.",
                   "......."},
                  4, 15, true},
        FrameCase{"rules_on_top_plus_3_and_bottom_minus_2", 2, 9, 10, 14, FrameStyle::rules, 1,
                  9,
                  {".......",
                   ".    ..",
                   ".    ..",
                   ".    ..",
                   ".╠═══╣.",
                   ".    ..",
                   ".╠═══╣.",
                   ".    ..",
                   ".    ..",
                   "......."},
                  7, 15, false},
        // The second rule lands above the first and is written last.
        FrameCase{"rules_crossed_on_a_short_rectangle", 4, 7, 10, 14, FrameStyle::rules, 3, 9,
                  {".......",
                   ".    ..",
                   ".╠═══╣.",
                   ".    ..",
                   ".╠═══╣.",
                   "......."},
                  5, 15, false},
        FrameCase{"style_0_keeps_column_right", 3, 5, 10, 14, FrameStyle::blank_only, 2, 9,
                  {".......",
                   ".    ..",
                   ".    ..",
                   ".    ..",
                   "......."},
                  5, 14, false},
        FrameCase{"unknown_style_only_blanks", 3, 5, 10, 14, static_cast<FrameStyle>(7), 2, 9,
                  {".......",
                   ".    ..",
                   ".    ..",
                   ".    ..",
                   "......."},
                  5, 14, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DrawFrame, TooNarrowFailsWithFiveBeforeWriting) {
  struct Columns {
    int left, right;
  };
  // Differences of 0, -1 and -6: the first is the nearest one that fails, since the table above
  // draws with a difference of 1.
  for (const Columns bad : {Columns{10, 10}, Columns{10, 9}, Columns{1, -5}}) {
    Console con = filled_console();
    // A place away from the start position, so that a cursor moved before the failure would be
    // noticed.
    move_cursor(con, 7, 33, true);
    const Console before = con;
    const auto ended =
        ending_of([&] { draw_frame(con, 3, 6, bad.left, bad.right, FrameStyle::blank_only); });
    // An assertion that stops the test, because the next lines dereference ended.
    ASSERT_TRUE(ended) << bad.left << ".." << bad.right;
    EXPECT_EQ(ended->reason, Ending::Reason::failure);
    EXPECT_EQ(ended->number, illegal_function_call);
    EXPECT_EQ(picture(con), picture(before));
    EXPECT_EQ(con.row, 7);
    EXPECT_EQ(con.column, 33);
    EXPECT_TRUE(con.visible);
  }
}

}  // namespace
}  // namespace tavrel
