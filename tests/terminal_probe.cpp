// A small program for the terminal's end-to-end tests: it draws a framed console
// and writes the code of every key it decodes, so a test in tmux sees what the
// terminal module made of the keys, the cursor and the screen size.
//   terminal_probe          keys from the terminal
//   terminal_probe --stdin  keys from standard input, the terminal only draws
// Keys with an effect besides being listed: Down moves the cursor a row down,
// Ins switches between the insert and the overwrite shape, h hides and s shows
// the cursor, q ends the run normally.
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/keys/piped_keys.hpp"
#include "runtime/posix/keys.hpp"
#include "runtime/posix/screen.hpp"
#include "runtime/screen/console.hpp"

namespace {

using namespace tavrel;

constexpr int keys_row = 3;
constexpr int first_column = 3;
constexpr int last_column = 78;
constexpr CursorShape insert_shape{3, 7};
constexpr CursorShape overwrite_shape{6, 7};

void draw_frame(Console& con) {
  const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  const std::string side = "\xBA" + std::string(78, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  move_cursor(con, 1, 1);
  write_text(con, top);
  for (int row = 2; row < window_bottom; ++row) {
    move_cursor(con, row, 1);
    write_text(con, side);
  }
  move_cursor(con, window_bottom, 1);
  write_text(con, bottom);
}

struct Probe {
  Console con;
  std::string listed = "keys:";

  void start() {
    clear_screen(con);
    draw_frame(con);
    move_cursor(con, 2, first_column);
    write_text(con, "probe ready");
    move_cursor(con, 10, 20, true);
  }

  // The row keeps the latest codes that fit.
  void list(KeyCode key) {
    listed += ' ';
    listed += std::to_string(key);
    const std::size_t room = last_column - first_column + 1;
    std::string shown = listed.size() > room ? listed.substr(listed.size() - room) : listed;
    shown.resize(room, ' ');
    const int row = con.row, column = con.column;
    move_cursor(con, keys_row, first_column);
    write_text(con, shown);
    move_cursor(con, row, column);
  }

  void act_on(KeyCode key) {
    list(key);
    switch (key) {
      case key::down: move_cursor(con, con.row + 1, std::nullopt); break;
      case key::insert: {
        const CursorShape next = con.shape == insert_shape ? overwrite_shape : insert_shape;
        set_cursor_shape(con, next.start, next.stop);
        break;
      }
      case 'h': set_cursor_visible(con, false); break;
      case 's': set_cursor_visible(con, true); break;
      case 'q': end_program();
      default: break;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool keys_from_stdin = argc > 1 && std::string_view(argv[1]) == "--stdin";
  install_interruptions();
  Probe probe;
  std::unique_ptr<TerminalScreen> terminal;
  Ending ending;
  try {
    terminal = TerminalScreen::open();
    if (!terminal) return 2;
    std::unique_ptr<KeySource> keys = keys_from_stdin
                                          ? std::make_unique<PipedKeys>(
                                                stdin_pipe(), [&] { terminal->show(probe.con); },
                                                [text = piped_text_of_locale()] { return text; })
                                          : terminal->keys(probe.con);
    probe.start();
    for (;;) probe.act_on(keys->wait_key());
  } catch (const Ending& how) {
    ending = how;
  }
  if (terminal) terminal->restore(probe.con);
  return exit_code_for(ending);
}
