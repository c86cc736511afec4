// The prepared restore: worked out through ncurses at set-up, written by a
// crash signal's handler with async-signal-safe calls only.
#include "runtime/posix/crash_restore.hpp"

#include <algorithm>
#include <string>

#include "runtime/posix/interruptions.hpp"
#include "runtime/posix/terminfo_string.hpp"
#include "runtime/posix/write_fully.hpp"

#include <ncursesw/curses.h>
// Last: term.h defines a macro for every capability name (lines, tab, ...).
#include <ncursesw/term.h>

#include "runtime/posix/curses_variables.hpp"

namespace tavrel {
namespace {

PreparedRestore prepared;  // a run has one terminal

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

void restore_on_crash() {
  if (!prepared.armed.load()) return;
  if (prepared.shape_changed.load()) write_fully(prepared.tty, prepared.shape_resetting());
  write_fully(prepared.tty, prepared.leaving());
  if (prepared.have_modes) tcsetattr(prepared.tty, TCSANOW, &prepared.modes);
  tcflush(prepared.tty, TCIFLUSH);
}

}  // namespace

// Armed again with the fuller picture: disarmed while the bytes change.
void arm_crash_restore(int tty, const std::optional<termios>& own_modes,
                       std::string_view shape_reset) {
  disarm_crash_restore();
  prepared.tty = tty;
  prepared.have_modes = own_modes.has_value();
  if (own_modes) prepared.modes = *own_modes;
  const std::string leave =
      cur_term ? padded(tigetstr("cnorm")) + padded(tigetstr("rmkx")) + padded(tigetstr("rmcup"))
               : std::string();
  prepared.leave_length = copy_bytes(prepared.leave, leave);
  prepared.shape_reset_length = copy_bytes(prepared.shape_reset, shape_reset);
  prepared.shape_changed.store(false);
  prepared.armed.store(true);
  set_crash_restore(restore_on_crash);
}

void disarm_crash_restore() {
  prepared.armed.store(false);
  set_crash_restore(nullptr);
}

void note_shape_changed() { prepared.shape_changed.store(true); }

const PreparedRestore& prepared_restore() { return prepared; }

}  // namespace tavrel
