// The edge where Windows console keys enter the program: one key event, as
// ReadConsoleInputW reports it, becomes a key code here. Pure, without
// <windows.h>, so that the table is tested on every host.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/keys/key_codes.hpp"

namespace tavrel::windows {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct KeyEvent {
  bool down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;          // uChar.UnicodeChar; 0 for a key without one
  std::uint32_t control_keys = 0;  // dwControlKeyState
  std::uint16_t repeat = 1;        // wRepeatCount: a held key comes as one event
};

// Only key-down events are keys. The navigation and function keys give the
// PC's extended codes (Home -71 ... F12 -134), Alt with a key the code of
// key_codes' Alt table (Alt+A -30, Alt+1 -120, Alt+= -131), Enter 13,
// Backspace 8, Esc 27; a character code page 437 has gives its byte. Nothing
// for the rest: Shift, Ctrl and Alt on their own, characters code page 437
// lacks, Alt with a character no PC key types.
std::optional<KeyCode> key_for(const KeyEvent& event);

// How many times the event's key is typed: its repeat count (0 taken as 1), or
// none for an event that is no key.
unsigned presses_of(const KeyEvent& event);

}  // namespace tavrel::windows
