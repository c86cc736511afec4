// The 80 by 25 text console as plain data: cells of code page 437 bytes, and a
// cursor with position, visibility, shape and the pending wrap. Everything the
// program shows is written here; the terminal only ever draws a copy of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
// Rows 1 to 24 scroll; row 25 lies outside the window.
inline constexpr int window_bottom = 24;

struct CursorShape {
  std::int16_t start = 7;  // scan lines, 0 to 31
  std::int16_t stop = 7;
  bool operator==(const CursorShape&) const = default;
};

struct Console {
  std::array<std::array<std::uint8_t, screen_columns>, screen_rows> cells{};  // [row-1][column-1]
  int row = 1;                                                                // 1 to 25
  int column = 1;        // 1 to 80; stays 80 while a wrap is pending
  bool visible = false;  // hidden until a field shows it
  CursorShape shape{};
  bool pending_wrap = false;  // a byte went into column 80: the next byte first takes a line end
  bool monochrome = false;    // no host display reports itself as monochrome

  Console();
};

void clear_screen(Console& con);
void move_cursor(Console& con, std::optional<int> row, std::optional<int> column,
                 std::optional<bool> visible = std::nullopt);
void set_cursor_visible(Console& con, bool visible);
void set_cursor_shape(Console& con, int start_line, int stop_line);
void write_text(Console& con, std::string_view text, bool line_end = false);
void line_end(Console& con);
int cursor_column(const Console& con);
bool display_is_monochrome(const Console& con);

// Writes bytes as a teletype would: CR to column 1, LF one row down (scrolling
// the window at its bottom), every other byte into the cursor's cell.
void teletype_write(Console& con, std::string_view bytes);

// Rows as UTF-8 text, row 1 first, with trailing blanks kept.
std::vector<std::string> picture_rows(const Console& con);
std::string picture_row(const Console& con, int row);
// All 25 rows joined by newlines.
std::string picture(const Console& con);

}  // namespace tavrel
