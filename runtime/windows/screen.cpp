// The model drawn on the Windows console: one WriteConsoleOutputW of the whole
// window per picture, code page 437 bytes as their Unicode characters in light
// grey on black, the cursor's position, visibility and size.
#include "runtime/windows/screen.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/screen/screen_record.hpp"
#include "runtime/screen/screen_view.hpp"
#include "runtime/text/cp437.hpp"
#include "runtime/windows/keys.hpp"

namespace tavrel {
namespace {

constexpr WORD light_grey_on_black = 0x07;
// Cursor sizes in percent of the cell: the insert shape a block, the overwrite
// shape an underline.
constexpr DWORD block_cursor = 100;
constexpr DWORD underline_cursor = 25;
constexpr DWORD window_input_only = ENABLE_WINDOW_INPUT;  // processed input, line and echo off

struct Window {
  SHORT left = 0;
  SHORT top = 0;
  int columns = 0;
  int rows = 0;
  int buffer_columns = 0;
  int buffer_rows = 0;
  ScreenSize size() const { return {rows, columns}; }
};

std::optional<Window> window_of(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return std::nullopt;
  const SMALL_RECT& w = info.srWindow;
  return Window{w.Left,        w.Top,        w.Right - w.Left + 1, w.Bottom - w.Top + 1,
                info.dwSize.X, info.dwSize.Y};
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

CHAR_INFO cell_of(char32_t ch) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = static_cast<WCHAR>(ch);  // code page 437 lies in the basic plane
  cell.Attributes = light_grey_on_black;
  return cell;
}

// The whole window, the rest of it blank.
std::vector<CHAR_INFO> picture_cells(const Console& con, const Window& w, const ScreenView& view) {
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(w.columns) * w.rows, cell_of(U' '));
  for (int r = 0; r < view.rows; ++r) {
    for (int c = 0; c < view.columns; ++c) {
      cells[static_cast<std::size_t>(r) * w.columns + c] =
          cell_of(cp437_to_unicode(con.cells[r][c]));
    }
  }
  if (view.notice_row) {
    const std::size_t notice_start = static_cast<std::size_t>(*view.notice_row) * w.columns;
    std::fill_n(&cells[notice_start], w.columns, cell_of(U' '));
    for (std::size_t i = 0; i < view.notice.size(); ++i) {
      cells[notice_start + i] = cell_of(static_cast<unsigned char>(view.notice[i]));
    }
  }
  return cells;
}

}  // namespace

struct ConsoleScreen::State {
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE input = INVALID_HANDLE_VALUE;
  CONSOLE_CURSOR_INFO user_cursor{};
  DWORD user_output_mode = 0;
  std::optional<DWORD> user_input_mode;  // only when the input could be set up
  bool keys_read = false;                // the run's keys come from this console
  CursorShapeRule shape_rule;
  std::string notice = size_notice("console window");
  ScreenRecord record;

  ~State() {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  }
};

namespace {

using State = ConsoleScreen::State;

DWORD cursor_size(State& s, const Console& con) {
  const CursorLook look = s.shape_rule.look(con.shape, con.visible);
  if (look == CursorLook::terminal_own) return s.user_cursor.dwSize;
  s.shape_rule.shown();
  return look == CursorLook::block ? block_cursor : underline_cursor;
}

// The buffer's rows moved up by `lines`, blank rows coming in at the bottom.
void scroll_up(HANDLE output, const Window& w, int lines) {
  const SMALL_RECT moved{0, static_cast<SHORT>(lines), static_cast<SHORT>(w.buffer_columns - 1),
                         static_cast<SHORT>(w.buffer_rows - 1)};
  const CHAR_INFO blank = cell_of(U' ');
  ScrollConsoleScreenBufferW(output, &moved, nullptr, COORD{0, 0}, &blank);
}

// Rows the shell after the program writes before its next command: cmd an
// empty line, then its prompt.
constexpr int shell_rows = 2;

// The rows from `first` to the window's bottom made blank.
void clear_from(HANDLE output, const Window& w, int first) {
  const COORD start{0, static_cast<SHORT>(first)};
  const auto cells =
      static_cast<DWORD>(w.top + w.rows - first) * static_cast<DWORD>(w.buffer_columns);
  DWORD done = 0;
  FillConsoleOutputCharacterW(output, L' ', cells, start, &done);
  FillConsoleOutputAttribute(output, light_grey_on_black, cells, start, &done);
}

// The row below the picture, where the caller's prompt comes; where the picture
// reaches the buffer's last row, the buffer scrolls to make one. A window too
// small for the picture keeps it where it stands, cut as it was shown, and
// gives its last rows to the shell, so that the shell's lines do not move the
// window and the frame's top row stays at its top.
void put_cursor_below(HANDLE output, const Console& final_picture) {
  const auto w = window_of(output);
  if (!w) return;
  const int rows = final_rows(final_picture);
  int below = w->top + rows;
  if (rows > w->rows) {
    below = w->top + std::max(w->rows - shell_rows, 0);
    clear_from(output, *w, below);
  } else if (below >= w->buffer_rows) {
    scroll_up(output, *w, below - w->buffer_rows + 1);
    below = w->buffer_rows - 1;
  }
  SetConsoleCursorPosition(output, COORD{0, static_cast<SHORT>(below)});
}

void place_cursor(State& s, const Console& con, const Window& w, const ScreenView& view) {
  const bool visible = view.cursor.has_value();
  if (visible) {
    SetConsoleCursorPosition(s.output, COORD{static_cast<SHORT>(w.left + view.cursor->column),
                                             static_cast<SHORT>(w.top + view.cursor->row)});
  }
  const CONSOLE_CURSOR_INFO info{cursor_size(s, con), visible ? TRUE : FALSE};
  SetConsoleCursorInfo(s.output, &info);
}

}  // namespace

ConsoleScreen::ConsoleScreen(std::unique_ptr<State> state) : state_(std::move(state)) {}

ConsoleScreen::~ConsoleScreen() {
  if (state_) restore(state_->record.last_drawn());
}

std::unique_ptr<ConsoleScreen> ConsoleScreen::open() {
  auto s = std::make_unique<State>();
  s->output = open_console(L"CONOUT$");
  if (s->output == INVALID_HANDLE_VALUE) return nullptr;
  if (!window_of(s->output) || !GetConsoleCursorInfo(s->output, &s->user_cursor) ||
      !GetConsoleMode(s->output, &s->user_output_mode)) {
    raise_error(startup_initialization);
  }
  s->input = open_console(L"CONIN$");
  DWORD input_mode = 0;
  if (s->input != INVALID_HANDLE_VALUE && GetConsoleMode(s->input, &input_mode) &&
      SetConsoleMode(s->input, window_input_only)) {
    s->user_input_mode = input_mode;
  }
  return std::unique_ptr<ConsoleScreen>(new ConsoleScreen(std::move(s)));
}

void ConsoleScreen::show(const Console& con) {
  if (!state_->record.restored()) draw(con, state_->notice);
}

void ConsoleScreen::draw(const Console& con, std::string_view notice) {
  State& s = *state_;
  const auto w = window_of(s.output);
  if (!w || w->columns <= 0 || w->rows <= 0) return;
  const ScreenView view = view_of(con, w->size(), notice);
  const auto cells = picture_cells(con, *w, view);
  SMALL_RECT region{w->left, w->top, static_cast<SHORT>(w->left + w->columns - 1),
                    static_cast<SHORT>(w->top + w->rows - 1)};
  WriteConsoleOutputW(s.output, cells.data(),
                      COORD{static_cast<SHORT>(w->columns), static_cast<SHORT>(w->rows)},
                      COORD{0, 0}, &region);
  place_cursor(s, con, *w, view);
  s.record.drawn(con, ScreenRecord::Clock::now());
}

void ConsoleScreen::tick(const Console& con) {
  if (state_->record.tick_due(ScreenRecord::Clock::now())) show(con);
}

std::unique_ptr<KeySource> ConsoleScreen::keys(const Console& con) {
  if (!state_->user_input_mode) raise_error(startup_initialization);
  state_->keys_read = true;
  // Every picture is the whole window, so a resize needs nothing but a draw.
  return console_keys(state_->input, {[this, &con] { show(con); }, [this, &con] { show(con); }});
}

void ConsoleScreen::restore(const Console& final_picture) {
  State& s = *state_;
  if (!s.record.begin_restore()) return;
  // What the run wrote last (the thank-you line, a report) may not be drawn yet.
  // The notice asks for a larger window while the program runs; the picture
  // left behind is the program's alone.
  draw(final_picture, {});
  // Keys typed while the program ran were meant for it, not for the shell that
  // reads this console next.
  if (s.keys_read) FlushConsoleInputBuffer(s.input);
  if (s.user_input_mode) SetConsoleMode(s.input, *s.user_input_mode);
  SetConsoleMode(s.output, s.user_output_mode);
  SetConsoleCursorInfo(s.output, &s.user_cursor);
  put_cursor_below(s.output, final_picture);
}

}  // namespace tavrel
