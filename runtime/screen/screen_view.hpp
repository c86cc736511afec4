// What a screen shows of the console model, the same on every host: the cells
// in view from the top-left corner, the notice when the screen is smaller than
// the frame, the cursor where it fits, the cursor's look, and the rows of the
// final picture. Each backend's screen only puts this on its terminal or console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

struct ScreenSize {
  int rows = 0;
  int columns = 0;
};

// Smaller than this, the picture cannot show the frame whole.
inline constexpr ScreenSize frame_size{window_bottom, screen_columns};

// The notice on the last row of a screen too small for the frame; screen is
// what the user would make larger ("terminal").
std::string size_notice(std::string_view screen);

struct CursorPlace {
  int row = 0;  // from 0, on the screen
  int column = 0;
  bool operator==(const CursorPlace&) const = default;
};

struct ScreenView {
  int rows = 0;     // the model's rows in view, from the top; the rest blank
  int columns = 0;  // the model's columns in view, from the left
  // When the screen is too small: the row (from 0) the notice takes over after
  // the cells are drawn, and as much of the notice as fits in it.
  std::optional<int> notice_row;
  std::string_view notice;
  std::optional<CursorPlace> cursor;  // where the cursor shows, when it does
};

ScreenView view_of(const Console& con, ScreenSize size, std::string_view notice);

// The user's cursor shape stays while the model's cursor has never been
// visible; once it is, the model's shape is shown (overwrite's underline from
// the first field on), so that every Ins shows a change.
class CursorShapeRule {
 public:
  // The look to show now: terminal_own while the user's shape stays.
  CursorLook look(CursorShape shape, bool visible);
  // The model's look is on the screen: it is followed from now on.
  void shown() { model_shown_ = true; }

 private:
  bool model_shown_ = false;
};

// The final picture left on the screen: rows 1 to the last that shows anything
// (0 rows when none does), each up to its last cell that shows anything.
int final_rows(const Console& con);
std::span<const std::uint8_t> final_row(const Console& con, int row);  // row from 0

}  // namespace tavrel
