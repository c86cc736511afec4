// The console model: the wrap and scroll rules, and the range checks.
#include "runtime/screen/console.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "tests/ending_of.hpp"

namespace tavrel {
namespace {

// The row's raw code page bytes without trailing blanks. On a blank row find_last_not_of gives
// npos, and npos + 1 wraps to 0, so the result is empty.
std::string row_text(const Console& con, int row) {
  std::string text(con.cells[row - 1].begin(), con.cells[row - 1].end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct WriteCase {
  const char* name;
  int row, column;    // cursor before
  bool pending_wrap;  // set by writing to column 80 first
  std::string text;
  bool line_end;
  // after
  int row_after, column_after;
  bool pending_after;
  // A line end on row 24 moves the text up with the window, so "end" written there is looked for
  // on row 23.
  int text_row;  // the row where `text` must stand afterwards (after any scroll)
  int text_column;
};

class WriteText : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteText, PlacesTextAndCursor) {
  const WriteCase& c = GetParam();
  Console con;
  // Mark every row so a scroll shows.
  for (int r = 1; r <= 25; ++r) con.cells[r - 1][0] = static_cast<std::uint8_t>('A' + r - 1);
  move_cursor(con, c.row, c.column);
  if (c.pending_wrap) {
    // The flag is reached through a real write: one byte in column 80 fills the row and leaves the
    // wrap pending. The case's own column is given up for this, and the cursor then reads 80.
    move_cursor(con, c.row, 80);
    write_text(con, "#");
    ASSERT_TRUE(con.pending_wrap);
  }
  write_text(con, c.text, c.line_end);
  EXPECT_EQ(con.row, c.row_after);
  EXPECT_EQ(con.column, c.column_after);
  EXPECT_EQ(con.pending_wrap, c.pending_after);
  if (!c.text.empty()) {
    // Only the part on the text's first row is compared. For 85 bytes from column 1 that is
    // min(85, 81 - 1) = 80 cells; the other five show only in the cursor, on row 6, column 6.
    std::string at(con.cells[c.text_row - 1].begin() + c.text_column - 1,
                   con.cells[c.text_row - 1].begin() + c.text_column - 1 +
                       std::min<std::size_t>(c.text.size(), 81 - c.text_column));
    EXPECT_EQ(at, c.text.substr(0, at.size()));
  }
}

// The room on a row is 81 - column. From column 75 that is 6, so seven bytes move to the next row
// whole; from column 76 five bytes fit exactly and leave the wrap pending. At column 1 a long text
// is not moved first, as that would leave an empty row. An empty text with a line end takes just
// one line end out of a pending wrap.
INSTANTIATE_TEST_SUITE_P(
    Rules, WriteText,
    ::testing::Values(
        WriteCase{"fits_on_row", 5, 10, false, "hello", false, 5, 15, false, 5, 10},
        WriteCase{"line_end_after", 5, 10, false, "hello", true, 6, 1, false, 5, 10},
        WriteCase{"too_long_starts_next_row", 5, 75, false, "abcdefg", false, 6, 8, false, 6, 1},
        WriteCase{"exactly_fits_to_col80", 5, 76, false, "abcde", false, 5, 80, true, 5, 76},
        WriteCase{"too_long_at_column1_wraps_by_byte", 5, 1, false, std::string(85, 'x'), false, 6,
                  6, false, 5, 1},
        WriteCase{"pending_wrap_then_text", 5, 1, true, "ab", false, 6, 3, false, 6, 1},
        WriteCase{"pending_wrap_then_line_end_only", 5, 1, true, "", true, 6, 1, false, 6, 1},
        WriteCase{"row24_line_end_scrolls", 24, 1, false, "end", true, 24, 1, false, 23, 1},
        WriteCase{"row25_line_end_lands_on_24", 25, 1, false, "low", true, 24, 1, false, 25, 1},
        WriteCase{"row24_to_column80_never_scrolls", 24, 1, false, std::string(80, 'z'), false, 24,
                  80, true, 24, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text goes where its bytes would go one by one, over rows, wraps and
// scrolls: the same console as the text's first-row rule followed by one
// one-byte text after another, from every kind of start.
TEST(Console, ALongTextLandsWhereItsBytesWouldOneByOne) {
  // The fixed seed gives the same 2000 trials on every run, so a trial number in a failure can be
  // found again.
  std::mt19937 random(36);
  for (int trial = 0; trial < 2000; ++trial) {
    Console whole;
    for (int r = 1; r <= 25; ++r) whole.cells[r - 1].fill(static_cast<std::uint8_t>('A' + r - 1));
    const int row = static_cast<int>(random() % 25) + 1;
    move_cursor(whole, row, static_cast<int>(random() % 80) + 1);
    // In about a quarter of the trials the row is filled exactly to column 80, so that the text
    // starts from a pending wrap.
    if (random() % 4 == 0) write_text(whole, std::string(81 - cursor_column(whole), '#'));
    std::string text(random() % 300, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    const bool with_line_end = random() % 2 == 0;
    // The copy has to be taken before the text is written, so that both consoles start from the
    // same cells and cursor.
    Console by_bytes = whole;

    write_text(whole, text, with_line_end);
    const int room = by_bytes.pending_wrap ? 0 : 81 - by_bytes.column;
    // A one-byte text fits wherever no wrap is pending, so writing byte by byte would never move a
    // long text to the next row; that step is made once by hand. With a pending wrap this line end
    // also clears it, and the first byte does not take a second one.
    if (static_cast<int>(text.size()) > room && by_bytes.column != 1) line_end(by_bytes);
    for (char c : text) write_text(by_bytes, std::string(1, c));
    if (with_line_end) line_end(by_bytes);

    ASSERT_EQ(whole.cells, by_bytes.cells) << "trial " << trial;
    ASSERT_EQ(whole.row, by_bytes.row) << "trial " << trial;
    ASSERT_EQ(whole.column, by_bytes.column) << "trial " << trial;
    ASSERT_EQ(whole.pending_wrap, by_bytes.pending_wrap) << "trial " << trial;
  }
}

// The letters tell the rows apart: A is pushed out at the top, X comes from row 24 to row 23, and
// Y on row 25 stays because it lies outside the window.
TEST(Console, ScrollMovesRows1To24AndLeavesRow25) {
  Console con;
  for (int r = 1; r <= 25; ++r) con.cells[r - 1][0] = static_cast<std::uint8_t>('A' + r - 1);
  move_cursor(con, 24, 5);
  line_end(con);
  EXPECT_EQ(row_text(con, 1), "B");
  EXPECT_EQ(row_text(con, 23), "X");
  EXPECT_EQ(row_text(con, 24), "");
  EXPECT_EQ(row_text(con, 25), "Y");
  EXPECT_EQ(con.row, 24);
}

TEST(Console, MoveCursorKeepsWhatIsOmittedAndAColumnEndsPendingWrap) {
  Console con;
  move_cursor(con, 3, 80);
  write_text(con, "x");
  EXPECT_EQ(cursor_column(con), 1);  // a pending wrap reads as column 1
  // Showing the cursor names no column, so the wrap must survive it; otherwise the next byte would
  // overwrite column 80.
  move_cursor(con, std::nullopt, std::nullopt, true);
  EXPECT_TRUE(con.pending_wrap);
  EXPECT_TRUE(con.visible);
  move_cursor(con, std::nullopt, 5);
  EXPECT_FALSE(con.pending_wrap);
  EXPECT_EQ(con.row, 3);
  EXPECT_EQ(cursor_column(con), 5);
}

TEST(Console, ClearScreenBlanksAllRowsAndHomesCursor) {
  Console con;
  move_cursor(con, 25, 79);
  // Two bytes from column 79 of row 25 reach the last cell, so the clearing is checked outside the
  // scrolling window too.
  write_text(con, "zz");
  clear_screen(con);
  EXPECT_EQ(picture(con), [] {
    std::string blank;
    for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\n";
    return blank;
  }());
  EXPECT_EQ(con.row, 1);
  EXPECT_EQ(con.column, 1);
}

TEST(Console, OutOfRangeRaisesIllegalFunctionCall) {
  // Each action gets a fresh console, so no refused call can affect the next one.
  auto number_of = [](auto action) {
    Console con;
    return testing::failure_number([&] { action(con); });
  };
  EXPECT_EQ(number_of([](Console& c) { move_cursor(c, 0, 1); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { move_cursor(c, 26, 1); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { move_cursor(c, 1, 0); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { move_cursor(c, 1, 81); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { set_cursor_shape(c, 32, 7); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { set_cursor_shape(c, 6, -1); }), illegal_function_call);
  EXPECT_EQ(number_of([](Console& c) { set_cursor_shape(c, 0, 31); }), 0);
  // A refused move changes nothing.
  Console con;
  move_cursor(con, 4, 4);
  // Row 9 is valid and column 99 is not. Both are checked before either is stored; if the row were
  // stored first, the cursor would be left on row 9.
  EXPECT_THROW(move_cursor(con, 9, 99), Ending);
  EXPECT_EQ(con.row, 4);
}

TEST(Console, TeletypeWritesReportBelowTheCursorRow) {
  Console con;
  move_cursor(con, 9, 20);
  // LF alone keeps the column, so it is the CR before it that brings the report from column 20 to
  // column 1.
  teletype_write(con, "\r\nFile not found\r\n");
  EXPECT_EQ(row_text(con, 10), "File not found");
  EXPECT_EQ(con.row, 11);
  EXPECT_EQ(con.column, 1);
  move_cursor(con, 25, 1);
  // From row 25 a line feed scrolls the window and lands on row 24, so the text goes there and not
  // onto row 25.
  teletype_write(con, "\r\nlast");
  EXPECT_EQ(con.row, 24);
  EXPECT_EQ(row_text(con, 24), "last");
}

TEST(Console, PictureShowsCodePageBytesAsUnicode) {
  Console con;
  write_text(con, "\xC9\xCD\xBB");
  // The cells keep one byte per character and only the picture is UTF-8. Each of these box
  // characters takes three bytes there, hence 9 for three cells.
  EXPECT_EQ(picture_row(con, 1).substr(0, 9), "╔═╗");
}

}  // namespace
}  // namespace tavrel
