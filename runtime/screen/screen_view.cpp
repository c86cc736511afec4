// The rules of what a screen shows, apart from how a host shows it.
#include "runtime/screen/screen_view.hpp"

#include <algorithm>
#include <cstddef>

#include "runtime/text/cp437.hpp"

namespace tavrel {
namespace {

bool too_small(ScreenSize size) {
  return size.columns < frame_size.columns || size.rows < frame_size.rows;
}

bool shows_blank(std::uint8_t byte) { return cp437_to_unicode(byte) == U' '; }

}  // namespace

std::string size_notice(std::string_view screen) {
  return "tavrel needs a " + std::string(screen) + " of " + std::to_string(frame_size.columns) +
         " by " + std::to_string(frame_size.rows);
}

ScreenView view_of(const Console& con, ScreenSize size, std::string_view notice) {
  ScreenView view;
  // A screen of 40 rows by 132 columns still gets only the model's 25 by 80; a negative size gives
  // 0.
  view.rows = std::clamp(size.rows, 0, screen_rows);
  view.columns = std::clamp(size.columns, 0, screen_columns);
  // The cursor's row as the model counts them; none is 0.
  int notice_row = 0;
  if (too_small(size)) {
    // Counted from 1 like con.row, while view.notice_row counts from 0: on 23 rows they are 23 and
    // 22.
    notice_row = size.rows;
    view.notice_row = size.rows - 1;
    // A negative width cast to size_t would keep the whole notice. The view points into the
    // caller's text, which must outlive it.
    view.notice = notice.substr(0, static_cast<std::size_t>(std::max(size.columns, 0)));
  }
  const bool fits = con.row <= size.rows && con.column <= size.columns && con.row != notice_row;
  if (con.visible && fits) view.cursor = CursorPlace{con.row - 1, con.column - 1};
  return view;
}

CursorLook CursorShapeRule::look(CursorShape shape, bool visible) {
  // Asking changes nothing: model_shown_ turns true only through shown(), so a look that never
  // reached the screen does not count.
  if (!model_shown_ && !visible) return CursorLook::terminal_own;
  return look_of(shape);
}

int final_rows(const Console& con) {
  int last = 0;
  for (int r = 0; r < screen_rows; ++r) {
    if (!std::all_of(con.cells[r].begin(), con.cells[r].end(), shows_blank)) last = r + 1;
  }
  return last;
}

std::span<const std::uint8_t> final_row(const Console& con, int row) {
  const auto& cells = con.cells[static_cast<std::size_t>(row)];
  // base() of the reverse search is one past the last cell that shows, or begin() for a blank row,
  // which gives an empty span. The span points into con.
  const auto end = std::find_if_not(cells.rbegin(), cells.rend(), shows_blank).base();
  return {cells.begin(), end};
}

}  // namespace tavrel
