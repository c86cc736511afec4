// The edge where keys enter the program: what ncurses reads, or the bytes of a
// piped standard input, become key codes here, and nothing past this point sees
// a terminal's sequences, ncurses' names or UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <optional>
#include <span>

#include "runtime/keys/key_codes.hpp"
#include "runtime/keys/piped_key_decoder.hpp"

namespace tavrel {

// One result of wget_wch: its status (OK for a character, KEY_CODE_YES for a
// function key, ERR for nothing) and its value. Nothing for input that is no key:
// a resize, a character code page 437 lacks, a function key the PC keyboard lacks.
std::optional<KeyCode> decode_key(int status, wint_t value);

struct CursesInput {
  int status;
  wint_t value;
};

// Keys from what ncurses reads, Esc followed at once by something included:
// ncurses gives back an Esc whose follower made no sequence it knows, with the
// follower waiting right behind it. Esc and a printable character is Alt with
// that character (alt_key); Esc [ or Esc O with more behind it is a sequence
// ncurses does not know, a key the PC lacks, and gives nothing; Esc before
// anything else, or before nothing, is Esc.
class KeyDecoder {
 public:
  // The input that has already arrived, one at a time, without waiting.
  using Ready = std::function<std::optional<CursesInput>()>;

  // The next key; nothing once no more input is ready.
  std::optional<KeyCode> next_key(const Ready& ready);
  // Forgets the input read ahead after an Esc.
  void discard() { held_.reset(); }

 private:
  std::optional<CursesInput> take(const Ready& ready);
  std::optional<KeyCode> after_esc(const Ready& ready);
  void skip_sequence(wint_t introducer, CursesInput next, const Ready& ready);

  std::optional<CursesInput> held_;  // read after an Esc, not part of its key
};

// Teaches the current ncurses screen the sequences that xterm and VT220-like
// terminals send for Ins, Del, Home, End, PgUp, PgDn, the arrows and F1 to F12,
// where the terminal's terminfo entry does not describe them (vt100 has no Ins,
// tmux sends ESC [ 1 ~ for Home under TERM=xterm, for instance).
void define_alternate_keys();

}  // namespace tavrel
