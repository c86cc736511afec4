// Drawing the model through ncursesw: the cells in view, the size notice, the
// cursor and its shape, a whole repaint after a resize or a stop.
#include "runtime/posix/screen.hpp"

#include <sys/ioctl.h>

#include <string>

#include "runtime/cp437.hpp"
#include "runtime/posix/crash_restore.hpp"
#include "runtime/posix/terminal_signals.hpp"
#include "runtime/posix/terminal_state.hpp"
#include "runtime/posix/write_fully.hpp"

#include <ncursesw/curses.h>

namespace tavrel {
namespace {

using State = Terminal::State;

// Smaller than this, the picture cannot show the frame whole.
constexpr int needed_columns = screen_columns;
constexpr int needed_rows = window_bottom;
constexpr std::string_view size_notice = "tavrel needs a terminal of 80 by 24";

bool too_small() { return COLS < needed_columns || LINES < needed_rows; }

bool shows_blank(std::uint8_t byte) { return cp437_to_unicode(byte) == U' '; }

// After a stop and a continue the shell may have put its own modes and lines
// on the terminal: the program's modes go back and the next draw is whole.
void take_terminal_back(State& s) {
  if (!take_continued()) return;
  reset_prog_mode();
  s.repaint = true;
}

void follow_terminal_size(State& s) {
  winsize size{};
  if (ioctl(s.tty, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (!is_term_resized(size.ws_row, size.ws_col)) return;
  resize_term(size.ws_row, size.ws_col);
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
    case Glyph::Kind::alternate: mvwadd_wch(stdscr, y, x, NCURSES_WACS(g.acs)); break;
    case Glyph::Kind::ascii: mvwaddch(stdscr, y, x, static_cast<chtype>(g.ascii)); break;
  }
}

void draw_notice() {
  wmove(stdscr, LINES - 1, 0);
  wclrtoeol(stdscr);
  const auto fits = std::min<std::size_t>(size_notice.size(), static_cast<std::size_t>(COLS));
  waddnstr(stdscr, size_notice.data(), static_cast<int>(fits));
}

// From the top-left corner, as much as fits; the rest of a larger terminal blank.
void draw_picture(const State& s, const Console& con) {
  werase(stdscr);
  const int rows = std::min(screen_rows, LINES);
  const int visible_columns = std::min(screen_columns, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < visible_columns; ++c) draw_cell(s, r, c, con.cells[r][c]);
  }
  if (too_small()) draw_notice();
}

void place_cursor(State& s, const Console& con) {
  const int notice_row = too_small() ? LINES : 0;
  const bool fits = con.row <= LINES && con.column <= COLS && con.row != notice_row;
  const bool visible = con.visible && fits;
  if (visible) wmove(stdscr, con.row - 1, con.column - 1);
  if (visible != s.cursor_shown) {
    curs_set(visible ? 1 : 0);
    s.cursor_shown = visible;
    // The Linux console's cnorm and civis also reset its cursor shape.
    s.shape_unsure = true;
  }
}

// The terminal keeps its own shape until the model's first differs from the one
// it started with. Sent straight to the terminal after ncurses has flushed its
// own output: putp would go through standard output, not this screen.
void follow_shape(State& s, const Console& con) {
  if (!s.first_shape) s.first_shape = con.shape;
  if (s.shown_look == CursorLook::terminal_own && con.shape == *s.first_shape) return;
  const CursorLook wanted = look_of(con.shape);
  if (wanted == s.shown_look && !s.shape_unsure) return;
  const std::string& sequence = wanted == CursorLook::block ? s.shapes.block : s.shapes.underline;
  if (sequence.empty()) return;
  note_shape_changed();
  write_fully(s.tty, sequence);
  s.shown_look = wanted;
  s.shape_unsure = false;
}

}  // namespace

void print_picture(const GlyphTable& glyphs, const Console& con, RestoreBytes& out) {
  int last_row = 0;
  for (int r = 0; r < screen_rows; ++r) {
    if (!std::all_of(con.cells[r].begin(), con.cells[r].end(), shows_blank)) last_row = r + 1;
  }
  for (int r = 0; r < last_row; ++r) {
    const auto& row = con.cells[r];
    const auto end = std::find_if_not(row.rbegin(), row.rend(), shows_blank).base();
    for (auto cell = row.begin(); cell != end; ++cell) out.add(glyphs[*cell].printed);
    out.add("\r\n");
  }
}

void Terminal::show(const Console& con) {
  State& s = *state_;
  if (s.restored) return;
  take_terminal_back(s);
  follow_terminal_size(s);
  draw_picture(s, con);
  place_cursor(s, con);
  if (s.repaint) clearok(curscr, TRUE);
  s.repaint = false;
  wnoutrefresh(stdscr);
  {
    const TerminalWrite drawing(s.tty);
    doupdate();
    follow_shape(s, con);
  }
  s.last_shown = con;
  s.throttle.drawn(DrawThrottle::Clock::now());
}

void Terminal::tick(const Console& con) {
  if (state_->throttle.due(DrawThrottle::Clock::now())) show(con);
}

}  // namespace tavrel
