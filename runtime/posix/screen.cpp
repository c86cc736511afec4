// The terminal's set-up and restore: its type and modes, ncurses' screen on it,
// and putting it back at the end, within a bounded time when it stalls. The
// drawing is in drawing.cpp, the key source in keys.cpp, the crash-time restore in
// crash_restore.cpp.
#include "runtime/posix/screen.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/host/host_texts.hpp"
#include "runtime/posix/crash_restore.hpp"
#include "runtime/posix/curses_library.hpp"
#include "runtime/posix/cursor_shapes.hpp"
#include "runtime/posix/glyph_fallbacks.hpp"
#include "runtime/posix/key_table.hpp"
#include "runtime/posix/keys.hpp"
#include "runtime/posix/restore_bytes.hpp"
#include "runtime/posix/screen_state.hpp"
#include "runtime/posix/terminal_signals.hpp"
#include "runtime/posix/terminal_type.hpp"
#include "runtime/posix/terminfo_string.hpp"
#include "runtime/posix/utf8_locale.hpp"
#include "runtime/posix/write_fully.hpp"

#include <ncursesw/curses.h>
// Last: term.h defines a macro for every capability name (lines, tab, ...).
#include <ncursesw/term.h>
#include "runtime/posix/curses_variables.hpp"

namespace tavrel {
namespace {

constexpr int escape_delay_ms = 25;

// A set-up call that failed for want of memory says so, rather than that the
// terminal could not be set up.
[[noreturn]] void fail_to_set_up() {
  raise_error(errno == ENOMEM ? startup_out_of_memory : startup_initialization);
}

// Whether terminfo knows the type and it can address the cursor; asked without
// touching the terminal, so a refusal leaves it as it was. setupterm refuses a
// missing entry and a generic one (dumb) alike.
TerminfoEntry terminfo_entry(const std::string& type, int fd) {
  int status = 0;
  if (setupterm(type.c_str(), fd, &status) != OK) return TerminfoEntry::missing;
  const bool addressable = has_string(tigetstr("cup"));
  del_curterm(cur_term);
  return addressable ? TerminfoEntry::usable : TerminfoEntry::cannot_draw;
}

// The entry as the terminal's own description, for what the crash restore
// sends; nullptr when it cannot be read, and the restore puts the modes back only.
TERMINAL* read_entry(const char* term, int tty) {
  int status = 0;
  return setupterm(term, tty, &status) == OK ? cur_term : nullptr;
}

std::optional<termios> modes_of(int tty) {
  termios modes{};
  if (tcgetattr(tty, &modes) != 0) return std::nullopt;
  return modes;
}

constexpr std::chrono::milliseconds stalled_restore_time{1000};

// As much of bytes as fd takes before the deadline; fd is non-blocking.
void write_until(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// A signal ended the run while the terminal did not take what was written, and
// its descriptor now leads to /dev/null. What leaves full-screen mode, the
// terminal's own modes and the picture go through the input descriptor, the
// program's own open of the terminal, for as long as the terminal takes them
// within a second.
void restore_past_a_stalled_terminal(const TerminalScreen::State& s, const Console& final_picture) {
  const int fd = fileno(s.in);
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const PreparedRestore& prepared = prepared_restore();
  RestoreBytes out;
  if (prepared.shape_changed.load()) out.add(prepared.shape_resetting());
  out.add(prepared.leaving());
  print_picture(s.glyphs, final_picture, out);
  write_until(fd, out.view(), std::chrono::steady_clock::now() + stalled_restore_time);
  if (prepared.have_modes) tcsetattr(fd, TCSANOW, &prepared.modes);
  fcntl(fd, F_SETFL, flags);
}

}  // namespace

TerminalScreen::State::~State() {
  if (screen) {
    if (!record.restored()) endwin();
    delscreen(screen);
  }
  if (out) {
    std::fclose(out);
  } else if (tty >= 0) {
    close(tty);
  }
  if (in) std::fclose(in);
}

TerminalScreen::TerminalScreen(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalScreen::~TerminalScreen() {
  if (state_) restore(state_->record.last_drawn());
}

std::unique_ptr<TerminalScreen> TerminalScreen::open(IfCannotDraw if_cannot_draw,
                                                     std::string* note) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return nullptr;
  auto s = std::make_unique<State>();
  s->tty = tty;

  // A background job that set the terminal's modes would be stopped until it
  // is brought to the foreground: a run that can do without the terminal
  // leaves another job's alone.
  if (if_cannot_draw == IfCannotDraw::run_headless && tcgetpgrp(tty) != getpgrp()) return nullptr;

  // Without the terminal library the terminal cannot be drawn on.
  if (!curses_library()) {
    if (if_cannot_draw == IfCannotDraw::run_headless) return nullptr;
    if (curses_out_of_memory()) raise_error(startup_out_of_memory);
    if (note) {
      *note = said_line("the terminal library cannot be loaded: " + why_curses_missing()) +
              said_line("install the package " + curses_package() +
                        " (ncursesw), or give the keys on standard input, which runs without it: " +
                        std::string(posix_texts().piped_keys));
    }
    raise_error(startup_initialization);
  }

  // Only the character type: numbers and collation stay as the program expects.
  std::setlocale(LC_CTYPE, "");
  const TerminalChoice choice = choose_terminal_type(
      std::getenv("TERM"), [tty](const std::string& type) { return terminfo_entry(type, tty); });
  if (!choice.type && if_cannot_draw == IfCannotDraw::run_headless) return nullptr;
  if (note) *note = choice.note;
  if (!choice.type) raise_error(startup_initialization);
  const char* term = choice.type->c_str();
  const std::optional<termios> own_modes = modes_of(tty);
  // A damaged entry can crash the library anywhere from here on: the modes go
  // back from the start, and what leaves full-screen mode as soon as the entry
  // is read, before the library's screen sends or changes anything.
  arm_crash_restore(tty, own_modes, {});
  TERMINAL* const entry = read_entry(term, tty);
  if (entry) s->shapes = shape_sequences(term);
  arm_crash_restore(tty, own_modes, s->shapes.reset);

  errno = 0;
  s->out = fdopen(tty, "w");
  const int input = fcntl(tty, F_DUPFD_CLOEXEC, 0);
  s->in = input >= 0 ? fdopen(input, "r") : nullptr;
  if (!s->out || !s->in) fail_to_set_up();

  // The size comes from the terminal itself, cut to what the library takes,
  // through LINES and COLUMNS, which then override what it would ask itself.
  give_library_size(library_size(tty));
  use_env(TRUE);
  use_tioctl(FALSE);
  // Setting up already sends the terminal its full-screen mode.
  const TerminalWrite setting_up(tty);
  errno = 0;
  s->screen = newterm(term, s->out, s->in);
  if (entry) del_curterm(entry);
  if (!s->screen) fail_to_set_up();
  set_term(s->screen);
  raw();  // Ctrl-C, Ctrl-Z and Ctrl-S are keys, not signals or flow control
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(escape_delay_ms);
  define_alternate_keys();

  s->glyphs = glyph_table(locale_is_utf8());

  // See wait_for_input: a resize is only let in while a key wait sleeps.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, &s->mask_before);

  return std::unique_ptr<TerminalScreen>(new TerminalScreen(std::move(s)));
}

std::unique_ptr<KeySource> TerminalScreen::keys(const Console& con) {
  return terminal_keys(state_->tty, {[this, &con] { show(con); },
                                     [this, &con] {
                                       state_->repaint = true;
                                       show(con);
                                     }});
}

void TerminalScreen::restore(const Console& final_picture) {
  State& s = *state_;
  if (!s.record.begin_restore()) return;
  {
    const TerminalWrite leaving(s.tty);
    endwin();
  }
  disarm_crash_restore();
  if (terminal_writes_silenced()) {
    restore_past_a_stalled_terminal(s, final_picture);
  } else {
    RestoreBytes out;
    if (s.shown_look != CursorLook::terminal_own) out.add(s.shapes.reset);
    print_picture(s.glyphs, final_picture, out);
    const TerminalWrite printing(s.tty);
    write_fully(s.tty, out.view());
  }
  tcflush(fileno(s.in), TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &s.mask_before, nullptr);
}

}  // namespace tavrel
