// The frame: four texts built up front, then blanking, then the style's pieces.
#include "app/draw_frame.hpp"

#include <cstdint>
#include <string>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"

namespace tavrel {
namespace {

// Code page 437 double-line box bytes.
constexpr std::uint8_t box_vertical = 186;      // ║
constexpr std::uint8_t box_horizontal = 205;    // ═
constexpr std::uint8_t box_top_left = 201;      // ╔
constexpr std::uint8_t box_top_right = 187;     // ╗
constexpr std::uint8_t box_bottom_left = 200;   // ╚
constexpr std::uint8_t box_bottom_right = 188;  // ╝
constexpr std::uint8_t box_tee_right = 204;     // ╠
constexpr std::uint8_t box_tee_left = 185;      // ╣

struct FrameTexts {
  std::string blanks;  // W spaces: one short of the frame's width
  std::string side_piece;
  std::string top_edge;  // W + 1 bytes, from column left to column right
  std::string bottom_edge;
  std::string rule_line;
};

std::string run_of(std::uint8_t byte, int count) {
  // A negative count is the caller's mistake, found before the screen is touched.
  if (count < 0) raise_error(illegal_function_call);
  return std::string(static_cast<std::size_t>(count), static_cast<char>(byte));
}

// Two ends around width - 1 horizontals make width + 1 bytes: left 1 and right 80 give width 79,
// so 78 + 2 = 80. Width 1 leaves just the two ends; width 0 asks run_of for -1 and raises.
std::string edge(std::uint8_t left_end, int width, std::uint8_t right_end) {
  std::string text = run_of(box_horizontal, width - 1);
  text.insert(text.begin(), static_cast<char>(left_end));
  text.push_back(static_cast<char>(right_end));
  return text;
}

// The edges are built whatever the style, so a width below 1 raises even when only blanking is
// asked for.
FrameTexts build_texts(int width) {
  FrameTexts t;
  t.side_piece = run_of(box_vertical, 1);
  t.top_edge = edge(box_top_left, width, box_top_right);
  t.bottom_edge = edge(box_bottom_left, width, box_bottom_right);
  t.rule_line = edge(box_tee_right, width, box_tee_left);
  t.blanks = run_of(' ', width);
  return t;
}

void write_at(Console& con, int row, int column, const std::string& text) {
  move_cursor(con, row, column);
  write_text(con, text);
}

// Covers columns left to right - 1; column right keeps what it held until an edge, side or rule is
// written there.
void blank_rows(Console& con, const FrameTexts& t, int top, int bottom, int left) {
  for (int r = top; r <= bottom; ++r) {
    move_cursor(con, r, left, false);
    write_text(con, t.blanks);
  }
}

// The edges carry the corners, so the sides take only the rows between them; with bottom one below
// top the loop writes none.
void draw_double_line(Console& con, const FrameTexts& t, int top, int bottom, int left, int right) {
  write_at(con, top, left, t.top_edge);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    write_at(con, r, left, t.side_piece);
    write_at(con, r, right, t.side_piece);
  }
  write_at(con, bottom, left, t.bottom_edge);
}

// Writes two full-width rows and no sides: top 1 and bottom 25 put them on rows 4 and 23. Both
// fall within the frame only if bottom - top is at least 3.
void draw_rules(Console& con, const FrameTexts& t, int top, int bottom, int left) {
  write_at(con, top + 3, left, t.rule_line);
  write_at(con, bottom - 2, left, t.rule_line);
}

}  // namespace

void draw_frame(Console& con, int top, int bottom, int left, int right, FrameStyle style) {
  const int width = right - left;
  const FrameTexts texts = build_texts(width);
  // Blanking goes before the style's pieces because its spaces would wipe out lines already drawn.
  blank_rows(con, texts, top, bottom, left);
  switch (style) {
    case FrameStyle::blank_only: break;
    case FrameStyle::double_line: draw_double_line(con, texts, top, bottom, left, right); break;
    case FrameStyle::rules: draw_rules(con, texts, top, bottom, left); break;
  }
}

}  // namespace tavrel
