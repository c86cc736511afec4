// What a TerminalScreen holds between calls, shared by its set-up, restore and
// keys (screen.cpp) and its drawing (drawing.cpp), which term.h's capability
// macros keep in a file of its own.
#pragma once

#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>

#include "runtime/posix/cursor_shapes.hpp"
#include "runtime/posix/glyph_fallbacks.hpp"
#include "runtime/posix/screen.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"
#include "runtime/screen/screen_record.hpp"
#include "runtime/screen/screen_view.hpp"

#include <ncursesw/curses.h>

namespace tavrel {

// ncurses keeps a size in a short and every cell three times over: a terminal
// that says it is larger than this on a side is drawn as if it were this
// large, the picture in its top left corner as always.
inline constexpr int largest_side = 512;

// The terminal's size as the library is to take it; nothing when the terminal
// does not say.
struct LibrarySize {
  int rows;
  int columns;
};
std::optional<LibrarySize> library_size(int tty);
// Puts it where the library reads it (LINES and COLUMNS, which then always
// come from the terminal), or takes them away when there is none.
void give_library_size(const std::optional<LibrarySize>& size);

struct TerminalScreen::State {
  int tty = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  GlyphTable glyphs;
  ShapeSequences shapes;
  CursorShapeRule shape_rule;
  std::string notice = size_notice("terminal");
  CursorLook shown_look = CursorLook::terminal_own;
  bool shape_unsure = false;  // something sent since may have changed the shape
  bool cursor_shown = true;   // as curs_set last left it; ncurses starts it visible
  bool repaint = false;       // the size changed: every cell goes out again
  ScreenRecord record;
  sigset_t mask_before{};

  State() = default;
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

}  // namespace tavrel
