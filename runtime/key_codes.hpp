// Key codes: an ordinary key gives its code page 437 byte, an extended key minus
// its scan code. Nothing past the key decoder sees anything else.
#pragma once

#include <cstdint>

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

}  // namespace tavrel
