// Blanking a rectangle of the console and framing it: the double-line box
// around the start screen, or two separator rules across a rectangle.
#pragma once

#include "runtime/screen/console.hpp"

namespace tavrel {

// What draw_frame adds after the blanking, by the style's number; a number
// that names none of them adds nothing.
enum class FrameStyle {
  blank_only = 0,
  double_line = 1,
  rules = 2,
};

// Blanks columns left to right - 1 of rows top to bottom (column right keeps what
// it held), then draws what the style asks for. Every text goes in without a line
// end, so a frame touching column 80 of row 24 leaves the screen unscrolled with a
// wrap pending. right - left below 1 fails with 5 before anything is written.
void draw_frame(Console& con, int top, int bottom, int left, int right, FrameStyle style);

}  // namespace tavrel
