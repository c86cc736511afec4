// The program's one pass, field by field, and the conversion it ends in.
#include "app/main_program.hpp"

#include <string>

#include "app/draw_frame.hpp"
#include "app/screen_texts.hpp"
#include "convert/convert_stream.hpp"
#include "field/edit_field.hpp"
#include "runtime/endings/ending.hpp"

namespace tavrel {
namespace {

void write_at(Console& con, const screen::PlacedText& placed, bool line_end) {
  move_cursor(con, placed.row, placed.column);
  write_text(con, placed.text, line_end);
}

// A prompt, then its field on the same row. The key that left the field is not
// needed: every way out of a field leads to the next step.
void ask(Session& s, const screen::PlacedText& prompt, const screen::FieldColumns& field,
         std::string& value) {
  write_at(s.console, prompt, false);
  edit_field(s.console, s.keys, value, field.first, field.last);
}

}  // namespace

void main_program(Session& s, Progress& record) {
  using Step = Progress::Step;
  Console& con = s.console;
  clear_screen(con);
  draw_frame(con, 1, window_bottom, 1, screen_columns, FrameStyle::double_line);
  for (const auto& line : screen::opening_lines) write_at(con, line, true);

  std::string& path_text = record.path_text;
  std::string& source_name = record.source_name;
  std::string& output_name = record.output_name;
  path_text = screen::default_path;

  record.step = Step::path_field;
  ask(s, screen::path_prompt, screen::path_field, path_text);
  record.step = Step::source_field;
  ask(s, screen::source_prompt, screen::name_field, source_name);
  // The source is opened before the output is asked for, so a missing source
  // stops the run before anything can be created.
  record.step = Step::source_open;
  s.files.open_file(composed(path_text, source_name), source_file, FileMode::sequential_input);
  record.step = Step::output_field;
  ask(s, screen::output_prompt, screen::name_field, output_name);
  record.step = Step::output_open;
  s.files.open_file(composed(path_text, output_name), output_file, FileMode::sequential_output);

  record.step = Step::conversion;
  write_at(con, screen::in_process, true);
  convert_stream(con, s.files, s.display);

  write_at(con, screen::thank_you, true);
  move_cursor(con, std::nullopt, screen::final_column);
  end_program();
}

}  // namespace tavrel
