// The edge where keys enter the program: what ncurses reads becomes a key code
// here, and nothing past this point sees a terminal's sequences or ncurses' names.
#pragma once

#include <cwchar>
#include <optional>

#include "runtime/key_codes.hpp"

namespace tavrel {

// One result of wget_wch: its status (OK for a character, KEY_CODE_YES for a
// function key, ERR for nothing) and its value. Nothing for input that is no key:
// a resize, a character code page 437 lacks, a function key the PC keyboard lacks.
std::optional<KeyCode> decode_key(int status, wint_t value);

// Teaches the current ncurses screen the Home, End and arrow sequences that
// terminals send in the cursor mode their terminfo entry does not describe
// (tmux sends ESC [ 1 ~ for Home under TERM=xterm, for instance).
void define_alternate_keys();

}  // namespace tavrel
