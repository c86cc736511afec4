// Windows virtual keys to the program's key codes, as tables.
#include "runtime/windows/key_table.hpp"

#include "runtime/text/cp437.hpp"

namespace tavrel::windows {
namespace {

// Spelled out here so that this file needs no <windows.h>; the values are the
// system's VK_ and control-key-state constants.
namespace vk {
constexpr std::uint16_t back = 0x08;
constexpr std::uint16_t enter = 0x0D;
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t menu = 0x12;     // Alt itself
constexpr std::uint16_t digit_0 = 0x30;  // '0' to '9' and 'A' to 'Z' are their own codes
constexpr std::uint16_t digit_9 = 0x39;
constexpr std::uint16_t letter_a = 0x41;
constexpr std::uint16_t letter_z = 0x5A;
}  // namespace vk

constexpr std::uint32_t right_alt_pressed = 0x0001;
constexpr std::uint32_t left_alt_pressed = 0x0002;
constexpr std::uint32_t right_ctrl_pressed = 0x0004;
constexpr std::uint32_t left_ctrl_pressed = 0x0008;

struct VirtualKey {
  std::uint16_t code;
  KeyCode key;
};

constexpr VirtualKey extended_keys[] = {
    {0x24, key::home},
    {0x26, key::up},
    {0x21, key::page_up},
    {0x25, key::left},
    {0x27, key::right},
    {0x23, key::end},
    {0x28, key::down},
    {0x22, key::page_down},
    {0x2D, key::insert},
    {0x2E, key::del},
    {0x70, key::function_key(1)},
    {0x71, key::function_key(2)},
    {0x72, key::function_key(3)},
    {0x73, key::function_key(4)},
    {0x74, key::function_key(5)},
    {0x75, key::function_key(6)},
    {0x76, key::function_key(7)},
    {0x77, key::function_key(8)},
    {0x78, key::function_key(9)},
    {0x79, key::f10},
    {0x7A, key::f11},
    {0x7B, key::f12},
    // The keypad's Enter is VK_RETURN too, with the enhanced-key flag.
    {vk::enter, key::enter},
    {vk::back, key::backspace},
    {vk::escape, key::esc},
};

// What a key types without Shift on a US keyboard, by its virtual key: for Alt
// with a key whose event carries no character. Letters and digits are their
// own codes.
struct TypedBy {
  std::uint16_t code;
  char plain;
};

constexpr TypedBy oem_keys[] = {
    {0x20, ' '}, {0xBA, ';'}, {0xBB, '='}, {0xBC, ','},  {0xBD, '-'}, {0xBE, '.'},
    {0xBF, '/'}, {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''},
};

// AltGr arrives as right Alt with left Ctrl and types a character, so only Alt
// without Ctrl makes an Alt key.
bool alt_alone(std::uint32_t control_keys) {
  const bool alt = control_keys & (left_alt_pressed | right_alt_pressed);
  const bool ctrl = control_keys & (left_ctrl_pressed | right_ctrl_pressed);
  return alt && !ctrl;
}

std::optional<char> plain_character(std::uint16_t virtual_key) {
  if (virtual_key >= vk::letter_a && virtual_key <= vk::letter_z) {
    return static_cast<char>(virtual_key - vk::letter_a + 'a');
  }
  if (virtual_key >= vk::digit_0 && virtual_key <= vk::digit_9) {
    return static_cast<char>(virtual_key);
  }
  for (const auto& k : oem_keys) {
    if (k.code == virtual_key) return k.plain;
  }
  return std::nullopt;
}

// The character typed with Alt names the key, as on a terminal; where the event
// has none, the key's place on the keyboard does.
std::optional<KeyCode> alt_with(const KeyEvent& event) {
  if (event.character != 0) return alt_key(event.character);
  if (const auto plain = plain_character(event.virtual_key)) return alt_key(*plain);
  return std::nullopt;
}

// Surrogate halves name no character code page 437 has.
std::optional<KeyCode> typed(char16_t character) {
  if (character == 0 || (character >= 0xD800 && character <= 0xDFFF)) return std::nullopt;
  if (const auto byte = unicode_to_cp437(character)) return static_cast<KeyCode>(*byte);
  return std::nullopt;
}

}  // namespace

std::optional<KeyCode> key_for(const KeyEvent& event) {
  if (!event.down) return std::nullopt;
  if (alt_alone(event.control_keys) && event.virtual_key != vk::menu) return alt_with(event);
  for (const auto& k : extended_keys) {
    if (k.code == event.virtual_key) return k.key;
  }
  return typed(event.character);
}

unsigned presses_of(const KeyEvent& event) {
  if (!key_for(event)) return 0;
  return event.repeat == 0 ? 1u : event.repeat;
}

}  // namespace tavrel::windows
