// The console model's operations. Nothing here touches the terminal.
#include "runtime/screen/console.hpp"

#include <algorithm>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/text/cp437.hpp"

namespace tavrel {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr int highest_scan_line = 31;

void check_row(int row) {
  if (row < 1 || row > screen_rows) raise_error(illegal_function_call);
}

void check_column(int column) {
  if (column < 1 || column > screen_columns) raise_error(illegal_function_call);
}

void scroll_window(Console& con) {
  std::move(con.cells.begin() + 1, con.cells.begin() + window_bottom, con.cells.begin());
  con.cells[window_bottom - 1].fill(blank);
}

// Puts the bytes that fit between the cursor and the row's end, as many as
// there are, where one byte after another would go; gives back the rest. Not
// for an empty text: a pending wrap would be taken for nothing.
std::string_view put_on_row(Console& con, std::string_view bytes) {
  if (con.pending_wrap) line_end(con);
  const auto fits = static_cast<std::size_t>(screen_columns + 1 - con.column);
  const std::size_t put = std::min(fits, bytes.size());
  std::copy_n(bytes.begin(), put, con.cells[con.row - 1].begin() + (con.column - 1));
  if (put == fits) {
    con.column = screen_columns;
    con.pending_wrap = true;  // the cursor stays on column 80 until the next byte
  } else {
    con.column += static_cast<int>(put);
  }
  return bytes.substr(put);
}

void put_byte(Console& con, char byte) { put_on_row(con, {&byte, 1}); }

}  // namespace

Console::Console() {
  for (auto& row : cells) row.fill(blank);
}

void clear_screen(Console& con) {
  for (auto& row : con.cells) row.fill(blank);
  con.row = 1;
  con.column = 1;
  con.pending_wrap = false;
}

void move_cursor(Console& con, std::optional<int> row, std::optional<int> column,
                 std::optional<bool> visible) {
  if (row) check_row(*row);
  if (column) check_column(*column);
  if (row) con.row = *row;
  if (column) {
    con.column = *column;
    con.pending_wrap = false;
  }
  if (visible) con.visible = *visible;
}

void set_cursor_visible(Console& con, bool visible) { move_cursor(con, {}, {}, visible); }

void set_cursor_shape(Console& con, int start_line, int stop_line) {
  if (start_line < 0 || start_line > highest_scan_line || stop_line < 0 ||
      stop_line > highest_scan_line) {
    raise_error(illegal_function_call);
  }
  con.shape = {static_cast<std::int16_t>(start_line), static_cast<std::int16_t>(stop_line)};
}

void line_end(Console& con) {
  con.pending_wrap = false;
  con.column = 1;
  if (con.row >= window_bottom) {
    scroll_window(con);
    con.row = window_bottom;
  } else {
    ++con.row;
  }
}

void write_text(Console& con, std::string_view text, bool with_line_end) {
  const std::size_t room = con.pending_wrap ? 0 : screen_columns + 1 - con.column;
  // A text that does not fit on the rest of the row starts on the next one.
  if (text.size() > room && con.column != 1) line_end(con);
  // A row's stretch at a time: the frame and the texts of every run go through
  // here, and byte by byte they took a sixth of the instructions of a run
  // whose keys run out at once.
  while (!text.empty()) text = put_on_row(con, text);
  if (with_line_end) line_end(con);
}

int cursor_column(const Console& con) { return con.pending_wrap ? 1 : con.column; }

bool display_is_monochrome(const Console& con) { return con.monochrome; }

void teletype_write(Console& con, std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r') {
      con.column = 1;
      con.pending_wrap = false;
    } else if (c == '\n') {
      const int column = con.column;
      line_end(con);
      con.column = column;
    } else {
      put_byte(con, c);
    }
  }
}

std::string picture_row(const Console& con, int row) {
  std::string text;
  for (std::uint8_t byte : con.cells[row - 1]) append_utf8(text, cp437_to_unicode(byte));
  return text;
}

std::vector<std::string> picture_rows(const Console& con) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen_rows; ++row) rows.push_back(picture_row(con, row));
  return rows;
}

std::string picture(const Console& con) {
  std::string text;
  for (const auto& row : picture_rows(con)) text += row + "\n";
  return text;
}

}  // namespace tavrel
