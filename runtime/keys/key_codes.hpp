// Key codes, and the one rule of which bytes a key types. An ordinary key gives
// its code page 437 byte, an extended key minus its scan code; nothing past the
// key decoder sees anything else.
#pragma once

#include <cstdint>
#include <optional>

namespace tavrel {

using KeyCode = std::int16_t;

namespace key {
inline constexpr KeyCode backspace = 8;
inline constexpr KeyCode tab = 9;
inline constexpr KeyCode enter = 13;
inline constexpr KeyCode esc = 27;
inline constexpr KeyCode space = 32;
inline constexpr KeyCode last_typable = 254;
inline constexpr KeyCode f1 = -59;  // F1 to F10 run -59 to -68
inline constexpr KeyCode f10 = -68;
// Fn for n from 1 to 10.
constexpr KeyCode function_key(int n) { return static_cast<KeyCode>(f1 - (n - 1)); }
inline constexpr KeyCode shift_tab = -15;
inline constexpr KeyCode home = -71;
inline constexpr KeyCode up = -72;
inline constexpr KeyCode page_up = -73;
inline constexpr KeyCode left = -75;
inline constexpr KeyCode right = -77;
inline constexpr KeyCode end = -79;
inline constexpr KeyCode down = -80;
inline constexpr KeyCode page_down = -81;
inline constexpr KeyCode insert = -82;
inline constexpr KeyCode del = -83;
inline constexpr KeyCode f11 = -133;
inline constexpr KeyCode f12 = -134;
}  // namespace key

// Alt with a printable character (32 to 126) is an extended key: minus the scan
// code of the PC key that types the character, as a PC keyboard gives it. Shift
// makes no difference, so a letter gives the same code in either case and a
// shifted character that of the key it is on (Alt+! is Alt+1). On the top row
// the PC gives its own codes: the digits 1 to 9 and 0 are -120 to -129, minus
// and equals -130 and -131. The space bar is -57.
struct AltKey {
  char plain;
  char shifted;
  KeyCode code;
};

inline constexpr AltKey alt_keys[] = {
    {'1', '!', -120}, {'2', '@', -121}, {'3', '#', -122}, {'4', '$', -123}, {'5', '%', -124},
    {'6', '^', -125}, {'7', '&', -126}, {'8', '*', -127}, {'9', '(', -128}, {'0', ')', -129},
    {'-', '_', -130}, {'=', '+', -131}, {'q', 'Q', -16},  {'w', 'W', -17},  {'e', 'E', -18},
    {'r', 'R', -19},  {'t', 'T', -20},  {'y', 'Y', -21},  {'u', 'U', -22},  {'i', 'I', -23},
    {'o', 'O', -24},  {'p', 'P', -25},  {'[', '{', -26},  {']', '}', -27},  {'a', 'A', -30},
    {'s', 'S', -31},  {'d', 'D', -32},  {'f', 'F', -33},  {'g', 'G', -34},  {'h', 'H', -35},
    {'j', 'J', -36},  {'k', 'K', -37},  {'l', 'L', -38},  {';', ':', -39},  {'\'', '"', -40},
    {'`', '~', -41},  {'\\', '|', -43}, {'z', 'Z', -44},  {'x', 'X', -45},  {'c', 'C', -46},
    {'v', 'V', -47},  {'b', 'B', -48},  {'n', 'N', -49},  {'m', 'M', -50},  {',', '<', -51},
    {'.', '>', -52},  {'/', '?', -53},  {' ', ' ', -57},
};

// The key code of Alt with this character; nothing for a character no PC key types.
constexpr std::optional<KeyCode> alt_key(char32_t ch) {
  for (const auto& k : alt_keys) {
    if (static_cast<char32_t>(k.plain) == ch || static_cast<char32_t>(k.shifted) == ch) {
      return k.code;
    }
  }
  return std::nullopt;
}

// A key a field takes as a character: a space up to FEh. Below a space a key is
// a control (Enter, Esc, Tab, Backspace), and FFh leaves the field like any key
// it does not know.
constexpr bool field_types(KeyCode code) { return code >= key::space && code <= key::last_typable; }

// A byte a user types into a name: one a field takes, but DEL. A field types a
// DEL that arrives as a key (a piped 7Fh), yet a terminal's Backspace sends it,
// so a name that holds one is never offered to be typed.
inline constexpr std::uint8_t delete_byte = 0x7F;
constexpr bool typable_in_name(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return field_types(byte) && byte != delete_byte;
}

}  // namespace tavrel
