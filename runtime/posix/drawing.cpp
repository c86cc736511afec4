// Drawing the model through ncursesw (TerminalScreen::show and tick): the cells
// in view, the size notice, the cursor and its shape, a whole repaint after a
// resize or a stop, and the final picture as restore prints it.
#include "runtime/posix/screen.hpp"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

#include <string>

#include "runtime/posix/crash_restore.hpp"
#include "runtime/posix/restore_bytes.hpp"
#include "runtime/posix/screen_state.hpp"
#include "runtime/posix/terminal_signals.hpp"
#include "runtime/posix/write_fully.hpp"
#include "runtime/screen/screen_view.hpp"

#include <ncursesw/curses.h>
#include "runtime/posix/curses_variables.hpp"

namespace tavrel {
namespace {

using State = TerminalScreen::State;

ScreenView view_now(const State& s, const Console& con) {
  return view_of(con, {LINES, COLS}, s.notice);
}

// After a stop and a continue the shell may have put its own modes and lines
// on the terminal: the program's modes go back and the next draw is whole.
void take_terminal_back(State& s) {
  if (!take_continued()) return;
  reset_prog_mode();
  s.repaint = true;
}

void follow_terminal_size(State& s) {
  const auto size = library_size(s.tty);
  if (!size || !is_term_resized(size->rows, size->columns)) return;
  give_library_size(size);
  resize_term(size->rows, size->columns);
  s.repaint = true;
}

void draw_cell(const State& s, int y, int x, std::uint8_t byte) {
  const Glyph& g = s.glyphs[byte];
  switch (g.kind) {
    case Glyph::Kind::character: {
      const wchar_t text[2] = {g.character, L'\0'};
      cchar_t cell;
      setcchar(&cell, text, A_NORMAL, 0, nullptr);
      mvwadd_wch(stdscr, y, x, &cell);
      break;
    }
    case Glyph::Kind::alternate: mvwadd_wch(stdscr, y, x, alternate_glyph(g.acs)); break;
    case Glyph::Kind::ascii: mvwaddch(stdscr, y, x, static_cast<chtype>(g.ascii)); break;
  }
}

void draw_notice(const ScreenView& view) {
  wmove(stdscr, *view.notice_row, 0);
  wclrtoeol(stdscr);
  waddnstr(stdscr, view.notice.data(), static_cast<int>(view.notice.size()));
}

// The rest of a larger terminal stays blank.
void draw_picture(const State& s, const Console& con, const ScreenView& view) {
  werase(stdscr);
  for (int r = 0; r < view.rows; ++r) {
    for (int c = 0; c < view.columns; ++c) draw_cell(s, r, c, con.cells[r][c]);
  }
  if (view.notice_row) draw_notice(view);
}

void place_cursor(State& s, const ScreenView& view) {
  const bool visible = view.cursor.has_value();
  if (visible) wmove(stdscr, view.cursor->row, view.cursor->column);
  if (visible != s.cursor_shown) {
    curs_set(visible ? 1 : 0);
    s.cursor_shown = visible;
    // The Linux console's cnorm and civis also reset its cursor shape.
    s.shape_unsure = true;
  }
}

// Sent straight to the terminal after ncurses has flushed its own output: putp
// would go through standard output, not this screen.
void follow_shape(State& s, const Console& con) {
  const CursorLook wanted = s.shape_rule.look(con.shape, con.visible);
  if (wanted == CursorLook::terminal_own) return;
  if (wanted == s.shown_look && !s.shape_unsure) return;
  const std::string& sequence = wanted == CursorLook::block ? s.shapes.block : s.shapes.underline;
  if (sequence.empty()) return;
  note_shape_changed();
  write_fully(s.tty, sequence);
  s.shown_look = wanted;
  s.shape_rule.shown();
  s.shape_unsure = false;
}

}  // namespace

std::optional<LibrarySize> library_size(int tty) {
  winsize size{};
  if (ioctl(tty, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return LibrarySize{std::min<int>(size.ws_row, largest_side),
                     std::min<int>(size.ws_col, largest_side)};
}

void give_library_size(const std::optional<LibrarySize>& size) {
  if (!size) {
    unsetenv("LINES");
    unsetenv("COLUMNS");
    return;
  }
  setenv("LINES", std::to_string(size->rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(size->columns).c_str(), 1);
}

void print_picture(const GlyphTable& glyphs, const Console& con, RestoreBytes& out) {
  for (int r = 0, rows = final_rows(con); r < rows; ++r) {
    for (const std::uint8_t cell : final_row(con, r)) out.add(glyphs[cell].printed);
    out.add("\r\n");
  }
}

void TerminalScreen::show(const Console& con) {
  State& s = *state_;
  if (s.record.restored()) return;
  take_terminal_back(s);
  follow_terminal_size(s);
  const ScreenView view = view_now(s, con);
  draw_picture(s, con, view);
  place_cursor(s, view);
  if (s.repaint) clearok(curscr, TRUE);
  s.repaint = false;
  wnoutrefresh(stdscr);
  {
    const TerminalWrite drawing(s.tty);
    doupdate();
    follow_shape(s, con);
  }
  s.record.drawn(con, ScreenRecord::Clock::now());
}

void TerminalScreen::tick(const Console& con) {
  if (state_->record.tick_due(ScreenRecord::Clock::now())) show(con);
}

}  // namespace tavrel
