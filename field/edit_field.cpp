// The field editor: one edit's state, one small action per key, and one
// dispatch from key code to action. Everything goes to the console model.
#include "field/edit_field.hpp"

#include <algorithm>
#include <string_view>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"

namespace tavrel {
namespace {

constexpr char blank = ' ';
// Both cursor shapes end on the adapter's bottom scan line.
constexpr int bottom_line_colour = 7;
constexpr int bottom_line_monochrome = 12;

struct FieldEdit {
  std::string buffer;        // exactly the field's width; changed in place only
  int position = 1;          // 1-based buffer position under the cursor
  bool insert_mode = false;  // off at every entry, whatever the cursor shows
  int bottom_line = bottom_line_colour;
  int first = 1;  // screen column of buffer position 1

  int width() const { return static_cast<int>(buffer.size()); }
  int column_of(int p) const { return first + p - 1; }
  bool inside() const { return position >= 1 && position <= width(); }
  char& at(int p) { return buffer[static_cast<std::size_t>(p - 1)]; }
};

enum class After { go_on, leave };

// --- entry and exit -------------------------------------------------------

FieldEdit start_edit(const Console& con, const std::string& value, int first, int last) {
  const int width = last - first + 1;
  // A field with no room for a character has no position to edit.
  if (width < 1) raise_error(illegal_function_call);
  FieldEdit e;
  e.first = first;
  e.bottom_line = display_is_monochrome(con) ? bottom_line_monochrome : bottom_line_colour;
  e.buffer.assign(static_cast<std::size_t>(width), blank);
  const std::size_t kept = std::min(value.size(), e.buffer.size());
  e.buffer.replace(0, kept, value, 0, kept);
  e.position = std::clamp(cursor_column(con) - first + 1, 1, width);
  return e;
}

void draw_field(Console& con, const FieldEdit& e) {
  move_cursor(con, std::nullopt, e.first - 1);
  write_text(con, "[");
  move_cursor(con, std::nullopt, e.column_of(e.width()) + 1);
  write_text(con, "]");
  move_cursor(con, std::nullopt, e.first);
  write_text(con, e.buffer);
}

std::string trimmed(const std::string& buffer) {
  const auto end = buffer.find_last_not_of(blank);
  return end == std::string::npos ? std::string() : buffer.substr(0, end + 1);
}

// --- buffer changes (length never changes) --------------------------------

// Positions p to W take the old p + 1 to W, then a blank.
void close_gap_at(FieldEdit& e, int p) {
  std::move(e.buffer.begin() + p, e.buffer.end(), e.buffer.begin() + (p - 1));
  e.buffer.back() = blank;
}

// Positions p to W take ch, then the old p to W - 1: the old character at W is lost.
void open_gap_at(FieldEdit& e, int p, char ch) {
  std::move_backward(e.buffer.begin() + (p - 1), e.buffer.end() - 1, e.buffer.end());
  e.at(p) = ch;
}

// The buffer from the edit position on, written where the cursor stands.
void write_rest(Console& con, const FieldEdit& e) {
  write_text(con, std::string_view(e.buffer).substr(static_cast<std::size_t>(e.position - 1)));
}

void show_insert_shape(Console& con, const FieldEdit& e) {
  set_cursor_shape(con, e.bottom_line / 2, e.bottom_line);
}

void show_overwrite_shape(Console& con, const FieldEdit& e) {
  set_cursor_shape(con, e.bottom_line - 1, e.bottom_line);
}

// --- one action per key ---------------------------------------------------

void backspace(Console& con, FieldEdit& e) {
  --e.position;
  move_cursor(con, std::nullopt, e.column_of(e.position), false);
  if (e.position < 1) return;  // on the "[" column; the loop ends the edit
  if (e.insert_mode) {
    close_gap_at(e, e.position);
  } else {
    e.at(e.position) = blank;
  }
  write_rest(con, e);
}

void type_character(Console& con, FieldEdit& e, KeyCode code) {
  const char ch = static_cast<char>(static_cast<unsigned char>(code));
  set_cursor_visible(con, false);
  if (e.insert_mode) {
    open_gap_at(e, e.position, ch);
    write_rest(con, e);
  } else {
    e.at(e.position) = ch;
    write_text(con, std::string_view(&ch, 1));
  }
  ++e.position;
}

void delete_character(Console& con, FieldEdit& e) {
  close_gap_at(e, e.position);
  set_cursor_visible(con, false);
  write_rest(con, e);
}

void move_left(FieldEdit& e) { --e.position; }
void move_right(FieldEdit& e) { ++e.position; }
void move_home(FieldEdit& e) { e.position = 1; }

// Just past the last character, but never past the field; 1 on an empty field.
void move_end(FieldEdit& e) {
  const auto last_used = e.buffer.find_last_not_of(blank);
  e.position =
      last_used == std::string::npos ? 1 : std::min(static_cast<int>(last_used) + 2, e.width());
}

void toggle_insert(Console& con, FieldEdit& e) {
  e.insert_mode = !e.insert_mode;
  if (e.insert_mode) {
    show_insert_shape(con, e);
  } else {
    show_overwrite_shape(con, e);
  }
}

// The key table. Enter, Esc and every key not listed leave the field at once.
After act_on(Console& con, FieldEdit& e, KeyCode code) {
  switch (code) {
    case key::backspace: backspace(con, e); return After::go_on;
    case key::enter:
    case key::esc: return After::leave;
    case key::left: move_left(e); return After::go_on;
    case key::right: move_right(e); return After::go_on;
    case key::home: move_home(e); return After::go_on;
    case key::end: move_end(e); return After::go_on;
    case key::insert: toggle_insert(con, e); return After::go_on;
    case key::del: delete_character(con, e); return After::go_on;
    default: break;
  }
  if (!field_types(code)) return After::leave;
  type_character(con, e, code);
  return After::go_on;
}

}  // namespace

KeyCode edit_field(Console& con, KeySource& keys, std::string& value, int first, int last) {
  FieldEdit e = start_edit(con, value, first, last);
  draw_field(con, e);
  // The cursor shape is not touched on the way in or out: what Insert set last
  // stays in force into the next field.
  for (;;) {
    move_cursor(con, std::nullopt, e.column_of(e.position), true);
    const KeyCode key = keys.wait_key();
    if (act_on(con, e, key) == After::leave || !e.inside()) {
      value = trimmed(e.buffer);
      return key;
    }
  }
}

}  // namespace tavrel
