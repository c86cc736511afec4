// Windows virtual keys to the program's key codes, as tables.
#include "runtime/windows/virtual_keys.hpp"

#include "runtime/cp437.hpp"

namespace tavrel::windows {
namespace {

// Spelled out here so that this file needs no <windows.h>; the values are the
// system's VK_ and control-key-state constants.
namespace vk {
constexpr std::uint16_t back = 0x08;
constexpr std::uint16_t enter = 0x0D;
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t letter_a = 0x41;  // 'A' to 'Z' are the letters' own codes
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
    {0x70, -59},
    {0x71, -60},
    {0x72, -61},
    {0x73, -62},
    {0x74, -63},
    {0x75, -64},
    {0x76, -65},
    {0x77, -66},
    {0x78, -67},
    {0x79, key::f10},
    {0x7A, key::f11},
    {0x7B, key::f12},
    // The keypad's Enter is VK_RETURN too, with the enhanced-key flag.
    {vk::enter, key::enter},
    {vk::back, key::backspace},
    {vk::escape, key::esc},
};

// The PC keyboard's scan codes of A to Z, which Alt+letter gives negated.
constexpr std::uint8_t letter_scan_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};

// AltGr arrives as right Alt with left Ctrl and types a character, so only Alt
// without Ctrl makes an Alt key.
bool alt_alone(std::uint32_t control_keys) {
  const bool alt = control_keys & (left_alt_pressed | right_alt_pressed);
  const bool ctrl = control_keys & (left_ctrl_pressed | right_ctrl_pressed);
  return alt && !ctrl;
}

bool is_letter(std::uint16_t virtual_key) {
  return virtual_key >= vk::letter_a && virtual_key <= vk::letter_z;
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
  if (alt_alone(event.control_keys)) {
    if (!is_letter(event.virtual_key)) return std::nullopt;
    return static_cast<KeyCode>(-letter_scan_codes[event.virtual_key - vk::letter_a]);
  }
  for (const auto& k : extended_keys) {
    if (k.code == event.virtual_key) return k.key;
  }
  return typed(event.character);
}

}  // namespace tavrel::windows
