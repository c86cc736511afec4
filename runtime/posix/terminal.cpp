// The terminal: set-up and restore in one place, the model drawn through
// ncursesw, the keys typed there read through the key decoder.
//
// ncurses does all the terminal output except the cursor shape, for which it has
// no call. For that this file sends, in this order of preference:
//   TERM=linux            ESC [ ? 6 c (block), ESC [ ? 2 c (underline), ESC [ ? 0 c (default)
//   terminfo Ss (DECSCUSR) Ss(1) (blinking block), Ss(3) (blinking underline), Se (default)
// and nothing on other terminals.
#include "runtime/posix/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "runtime/cp437.hpp"
#include "runtime/fatal.hpp"
#include "runtime/posix/host_keys.hpp"
#include "runtime/posix/key_decoder.hpp"
#include "runtime/posix/terminal_signals.hpp"
#include "runtime/posix/terminal_type.hpp"
#include "runtime/posix/write_fully.hpp"
#include "runtime/signals.hpp"

#include <ncursesw/curses.h>
// Last: term.h defines a macro for every capability name (lines, tab, ...).
#include <ncursesw/term.h>

namespace tavrel {

// ---------------------------------------------------------------------------
// Glyphs
// ---------------------------------------------------------------------------
namespace {

// Where the locale cannot show a character, line and block drawing falls back
// to the terminal's alternate character set (ncurses picks plain ASCII where the
// terminal has none). That set has single lines only, so double lines become
// single ones: ncurses' own double-line fallback is plain ASCII. The ascii column
// is for the picture printed after the run, when no alternate set is active.
struct DrawingFallback {
  std::uint8_t byte;
  char acs;  // the WACS_ index
  char ascii;
};

constexpr DrawingFallback drawing_fallbacks[] = {
    {176, 'a', '#'}, {177, 'a', '#'}, {178, 'a', '#'}, {179, 'x', '|'}, {180, 'u', '+'},
    {181, 'u', '+'}, {182, 'u', '+'}, {183, 'k', '+'}, {184, 'k', '+'}, {185, 'u', '+'},
    {186, 'x', '|'}, {187, 'k', '+'}, {188, 'j', '+'}, {189, 'j', '+'}, {190, 'j', '+'},
    {191, 'k', '+'}, {192, 'm', '+'}, {193, 'v', '+'}, {194, 'w', '+'}, {195, 't', '+'},
    {196, 'q', '-'}, {197, 'n', '+'}, {198, 't', '+'}, {199, 't', '+'}, {200, 'm', '+'},
    {201, 'l', '+'}, {202, 'v', '+'}, {203, 'w', '+'}, {204, 't', '+'}, {205, 'q', '='},
    {206, 'n', '+'}, {207, 'v', '+'}, {208, 'v', '+'}, {209, 'w', '+'}, {210, 'w', '+'},
    {211, 'm', '+'}, {212, 'm', '+'}, {213, 'l', '+'}, {214, 'l', '+'}, {215, 'n', '+'},
    {216, 'n', '+'}, {217, 'j', '+'}, {218, 'l', '+'}, {219, '0', '#'}, {220, '0', '#'},
    {221, '0', '#'}, {222, '0', '#'}, {223, '0', '#'}, {241, 'g', '+'}, {242, 'z', '>'},
    {243, 'y', '<'}, {248, 'f', 'o'}, {249, '~', '.'}, {250, '~', '.'}, {254, '0', '#'},
};

constexpr char unshowable = '?';

const DrawingFallback* drawing_fallback(std::uint8_t byte) {
  for (const auto& f : drawing_fallbacks) {
    if (f.byte == byte) return &f;
  }
  return nullptr;
}

// How one code page 437 byte is drawn on this terminal in this locale.
struct Glyph {
  enum class Kind { character, alternate, ascii } kind = Kind::ascii;
  wchar_t character = L'?';  // for character
  char acs = 0;              // for alternate
  char ascii = unshowable;   // for ascii, and what the printed picture uses outside the locale
  std::string printed;       // the bytes the final picture prints for it
};

bool locale_can_show(wchar_t ch, std::string& bytes) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buffer, ch, &state);
  if (n == static_cast<std::size_t>(-1)) return false;
  bytes.assign(buffer, n);
  return true;
}

Glyph glyph_for(std::uint8_t byte, bool utf8) {
  Glyph g;
  const char32_t ch = cp437_to_unicode(byte);
  if (utf8) {
    g.kind = Glyph::Kind::character;
    g.character = static_cast<wchar_t>(ch);
    append_utf8(g.printed, ch);
    return g;
  }
  if (locale_can_show(static_cast<wchar_t>(ch), g.printed)) {
    g.kind = Glyph::Kind::character;
    g.character = static_cast<wchar_t>(ch);
    return g;
  }
  if (const auto* f = drawing_fallback(byte)) {
    g.kind = Glyph::Kind::alternate;
    g.acs = f->acs;
    g.ascii = f->ascii;
  }
  g.printed.assign(1, g.ascii);
  return g;
}

using GlyphTable = std::array<Glyph, 256>;

GlyphTable glyph_table(bool utf8) {
  GlyphTable table;
  for (int b = 0; b < 256; ++b) table[b] = glyph_for(static_cast<std::uint8_t>(b), utf8);
  return table;
}

bool shows_blank(std::uint8_t byte) { return cp437_to_unicode(byte) == U' '; }

// ---------------------------------------------------------------------------
// Cursor shape sequences
// ---------------------------------------------------------------------------

struct ShapeSequences {
  std::string block;
  std::string underline;
  std::string reset;
};

constexpr int decscusr_blinking_block = 1;
constexpr int decscusr_blinking_underline = 3;
constexpr int decscusr_default = 0;

// tigetstr marks a name that is no string capability with (char*)-1.
bool has_string(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

std::string with_parameter(const char* cap, int value) {
  const char* s = tiparm(cap, value);
  return s ? s : "";
}

ShapeSequences shape_sequences(std::string_view term) {
  if (term == "linux" || term.starts_with("linux-")) return {"\033[?6c", "\033[?2c", "\033[?0c"};
  const char* ss = tigetstr("Ss");
  if (!has_string(ss)) return {};
  const char* se = tigetstr("Se");
  return {with_parameter(ss, decscusr_blinking_block),
          with_parameter(ss, decscusr_blinking_underline),
          has_string(se) ? std::string(se) : with_parameter(ss, decscusr_default)};
}

// ---------------------------------------------------------------------------
// Small host helpers
// ---------------------------------------------------------------------------

constexpr int escape_delay_ms = 25;
// Smaller than this, the picture cannot show the frame whole.
constexpr int needed_columns = screen_columns;
constexpr int needed_rows = window_bottom;
constexpr std::string_view size_notice = "tavrel needs a terminal of 80 by 24";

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

bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// ---------------------------------------------------------------------------
// Putting the terminal back after a crash
// ---------------------------------------------------------------------------
// A crash signal's handler may neither allocate nor call ncurses, so what puts
// the terminal back is worked out while it is set up, and only written then:
// the cursor shown in the terminal's own shape, the keypad out of application
// mode, full-screen mode left, the terminal's own modes, no keys typed ahead.
struct Rescue {
  std::atomic<bool> armed{false};
  std::atomic<bool> shape_changed{false};
  int tty = -1;
  termios modes{};
  bool have_modes = false;
  std::array<char, 512> leave{};
  std::size_t leave_length = 0;
  std::array<char, 64> shape_reset{};
  std::size_t shape_reset_length = 0;
};

Rescue rescue;  // a run has one terminal

std::string* padded_into = nullptr;

int collect(int ch) {
  padded_into->push_back(static_cast<char>(ch));
  return ch;
}

// A terminfo string as the terminal is sent it, its padding worked out.
std::string padded(const char* cap) {
  std::string out;
  if (!has_string(cap)) return out;
  padded_into = &out;
  tputs(cap, 1, collect);
  padded_into = nullptr;
  return out;
}

// Nothing when the bytes do not fit: a sequence cut short could leave worse.
template <std::size_t N>
std::size_t copy_bytes(std::array<char, N>& to, std::string_view bytes) {
  if (bytes.size() > N) return 0;
  std::copy(bytes.begin(), bytes.end(), to.begin());
  return bytes.size();
}

void rescue_terminal() {
  if (!rescue.armed.load()) return;
  if (rescue.shape_changed.load()) {
    write_fully(rescue.tty, {rescue.shape_reset.data(), rescue.shape_reset_length});
  }
  write_fully(rescue.tty, {rescue.leave.data(), rescue.leave_length});
  if (rescue.have_modes) tcsetattr(rescue.tty, TCSANOW, &rescue.modes);
  tcflush(rescue.tty, TCIFLUSH);
}

void disarm_rescue() {
  rescue.armed.store(false);
  set_crash_restore(nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The terminal's state
// ---------------------------------------------------------------------------

struct Terminal::State {
  int tty = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  GlyphTable glyphs;
  ShapeSequences shapes;
  std::optional<CursorShape> first_shape;  // the model's shape at the first draw
  CursorLook shown_look = CursorLook::terminal_own;
  bool shape_unsure = false;  // something sent since may have changed the shape
  bool cursor_shown = true;   // as curs_set last left it; ncurses starts it visible
  bool repaint = false;       // the size changed: every cell goes out again
  bool restored = false;
  DrawThrottle throttle;
  Console last_shown;
  sigset_t mask_before{};

  ~State() {
    if (screen) {
      if (!restored) endwin();
      delscreen(screen);
    }
    if (out) {
      std::fclose(out);
    } else if (tty >= 0) {
      close(tty);
    }
    if (in) std::fclose(in);
  }

  bool too_small() const { return COLS < needed_columns || LINES < needed_rows; }
};

namespace {

using State = Terminal::State;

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
  if (s.too_small()) draw_notice();
}

void place_cursor(State& s, const Console& con) {
  const int notice_row = s.too_small() ? LINES : 0;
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
  rescue.shape_changed.store(true);
  write_fully(s.tty, sequence);
  s.shown_look = wanted;
  s.shape_unsure = false;
}

// The bytes that put the terminal back, in room of their own: putting it back
// is a closing step, so it allocates nothing and happens also when memory has
// run out. The room holds 25 rows of 80 cells of up to three bytes each, and
// the sequences that go before them.
class RestoreBytes {
 public:
  void add(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), room_.size() - size_);
    std::copy_n(bytes.data(), n, room_.data() + size_);
    size_ += n;
  }
  std::string_view view() const { return {room_.data(), size_}; }

 private:
  std::array<char, 8192> room_{};
  std::size_t size_ = 0;
};

// Rows 1 to the last that shows anything, each without its trailing blanks.
void print_picture(const State& s, const Console& con, RestoreBytes& out) {
  int last_row = 0;
  for (int r = 0; r < screen_rows; ++r) {
    if (!std::all_of(con.cells[r].begin(), con.cells[r].end(), shows_blank)) last_row = r + 1;
  }
  for (int r = 0; r < last_row; ++r) {
    const auto& row = con.cells[r];
    const auto end = std::find_if_not(row.rbegin(), row.rend(), shows_blank).base();
    for (auto cell = row.begin(); cell != end; ++cell) out.add(s.glyphs[*cell].printed);
    out.add("\r\n");
  }
}

// ---------------------------------------------------------------------------
// Stops, and terminals that do not read
// ---------------------------------------------------------------------------

// After a stop and a continue the shell may have put its own modes and lines
// on the terminal: the program's modes go back and the next draw is whole.
void take_terminal_back(State& s) {
  if (!take_continued()) return;
  reset_prog_mode();
  s.repaint = true;
}

// Names the descriptor that a signal ending the run may silence, for as long
// as ncurses or the program writes to it.
class TerminalWrite {
 public:
  explicit TerminalWrite(int fd) { begin_terminal_write(fd); }
  ~TerminalWrite() { end_terminal_write(); }
  TerminalWrite(const TerminalWrite&) = delete;
  TerminalWrite& operator=(const TerminalWrite&) = delete;
};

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
void restore_past_a_stalled_terminal(const State& s, const Console& final_picture) {
  const int fd = fileno(s.in);
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  RestoreBytes out;
  if (rescue.shape_changed.load()) out.add({rescue.shape_reset.data(), rescue.shape_reset_length});
  out.add({rescue.leave.data(), rescue.leave_length});
  print_picture(s, final_picture, out);
  write_until(fd, out.view(), std::chrono::steady_clock::now() + stalled_restore_time);
  if (rescue.have_modes) tcsetattr(fd, TCSANOW, &rescue.modes);
  fcntl(fd, F_SETFL, flags);
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and restoring
// ---------------------------------------------------------------------------

Terminal::Terminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

Terminal::~Terminal() {
  if (state_) restore(state_->last_shown);
}

namespace {

// Made ready once ncurses has the terminal, armed last.
void arm_rescue(const State& s, const std::optional<termios>& own_modes) {
  disarm_rescue();
  rescue.tty = s.tty;
  rescue.have_modes = own_modes.has_value();
  if (own_modes) rescue.modes = *own_modes;
  const std::string leave =
      padded(tigetstr("cnorm")) + padded(tigetstr("rmkx")) + padded(tigetstr("rmcup"));
  rescue.leave_length = copy_bytes(rescue.leave, leave);
  rescue.shape_reset_length = copy_bytes(rescue.shape_reset, s.shapes.reset);
  rescue.shape_changed.store(false);
  rescue.armed.store(true);
  set_crash_restore(rescue_terminal);
}

std::optional<termios> modes_of(int tty) {
  termios modes{};
  if (tcgetattr(tty, &modes) != 0) return std::nullopt;
  return modes;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(IfUnusable if_unusable, std::string* note) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return nullptr;
  auto s = std::make_unique<State>();
  s->tty = tty;

  // Only the character type: numbers and collation stay as the program expects.
  std::setlocale(LC_CTYPE, "");
  const TerminalChoice choice = choose_terminal_type(
      std::getenv("TERM"), [tty](const std::string& type) { return terminfo_entry(type, tty); });
  if (!choice.type && if_unusable == IfUnusable::run_headless) return nullptr;
  if (note) *note = choice.note;
  if (!choice.type) raise_error(startup_initialization);
  const char* term = choice.type->c_str();
  const std::optional<termios> own_modes = modes_of(tty);

  s->out = fdopen(tty, "w");
  const int input = fcntl(tty, F_DUPFD_CLOEXEC, 0);
  s->in = input >= 0 ? fdopen(input, "r") : nullptr;
  if (!s->out || !s->in) raise_error(startup_initialization);

  // The size comes from the terminal itself, not from LINES and COLUMNS.
  use_tioctl(TRUE);
  // Setting up already sends the terminal its full-screen mode.
  const TerminalWrite setting_up(tty);
  s->screen = newterm(term, s->out, s->in);
  if (!s->screen) raise_error(startup_initialization);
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
  s->shapes = shape_sequences(term);

  // See wait_for_input: a resize is only let in while a key wait sleeps.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, &s->mask_before);

  arm_rescue(*s, own_modes);
  return std::unique_ptr<Terminal>(new Terminal(std::move(s)));
}

void Terminal::restore(const Console& final_picture) {
  State& s = *state_;
  if (s.restored) return;
  s.restored = true;
  {
    const TerminalWrite leaving(s.tty);
    endwin();
  }
  disarm_rescue();
  if (terminal_writes_silenced()) {
    restore_past_a_stalled_terminal(s, final_picture);
  } else {
    RestoreBytes out;
    if (s.shown_look != CursorLook::terminal_own) out.add(s.shapes.reset);
    print_picture(s, final_picture, out);
    const TerminalWrite printing(s.tty);
    write_fully(s.tty, out.view());
  }
  tcflush(fileno(s.in), TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &s.mask_before, nullptr);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(Terminal& terminal, const Console& con) : terminal_(terminal), con_(con) {}

  std::optional<KeyCode> poll_key() override {
    return decoder_.next_key([this] { return ready_input(); });
  }

  KeyCode wait_key() override {
    for (;;) {
      check_signals();
      if (auto key = poll_key()) return *key;
      terminal_.show(con_);
      if (wait_for_input(terminal_.state_->tty) == Wakeup::hung_up) {
        // The terminal has gone away, whether or not its SIGHUP comes.
        check_signals();
        end_on_signal(SIGHUP);
      }
    }
  }

  void discard_waiting() override {
    flushinp();
    decoder_.discard();
  }

 private:
  // What ncurses has read already; a resize is drawn at once and is no input.
  std::optional<CursesInput> ready_input() {
    for (;;) {
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) return std::nullopt;
      if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        terminal_.state_->repaint = true;
        terminal_.show(con_);
        continue;
      }
      return CursesInput{status, value};
    }
  }

  Terminal& terminal_;
  const Console& con_;
  KeyDecoder decoder_;
};

std::unique_ptr<KeySource> Terminal::keys(const Console& con) {
  return std::make_unique<TerminalKeys>(*this, con);
}

}  // namespace tavrel
