// The key table: ncurses function keys to the PC's extended key codes, and typed
// characters to their code page 437 bytes.
#include "runtime/key_decoder.hpp"

#include <ncursesw/curses.h>

#include <cstdint>

#include "runtime/cp437.hpp"

namespace tavrel {
namespace {

struct FunctionKey {
  int curses;
  KeyCode code;
};

// The keypad's own Home/End/PgUp/PgDn (A1, C1, A3, C3) and the VT220 Find and
// Select keys sit where the PC has Home and End, so they give the same codes.
// clang-format off
constexpr FunctionKey function_keys[] = {
    {KEY_HOME, key::home},       {KEY_A1, key::home},         {KEY_FIND, key::home},
    {KEY_UP, key::up},           {KEY_PPAGE, key::page_up},   {KEY_A3, key::page_up},
    {KEY_LEFT, key::left},       {KEY_RIGHT, key::right},     {KEY_END, key::end},
    {KEY_C1, key::end},          {KEY_SELECT, key::end},      {KEY_DOWN, key::down},
    {KEY_NPAGE, key::page_down}, {KEY_C3, key::page_down},    {KEY_IC, key::insert},
    {KEY_DC, key::del},          {KEY_F(1), -59},             {KEY_F(2), -60},
    {KEY_F(3), -61},             {KEY_F(4), -62},             {KEY_F(5), -63},
    {KEY_F(6), -64},             {KEY_F(7), -65},             {KEY_F(8), -66},
    {KEY_F(9), -67},             {KEY_F(10), -68},            {KEY_F(11), key::f11},
    {KEY_F(12), key::f12},       {KEY_BTAB, -15},             {KEY_BACKSPACE, key::backspace},
    {KEY_ENTER, key::enter},
};
// clang-format on

struct AlternateSequence {
  const char* bytes;
  int curses;
};

// Normal and application cursor mode, and the VT220 and rxvt forms of Home/End.
constexpr AlternateSequence alternate_sequences[] = {
    {"\033[A", KEY_UP},    {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT},  {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},  {"\033OH", KEY_HOME},  {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},   {"\033OF", KEY_END},   {"\033[4~", KEY_END},  {"\033[8~", KEY_END},
};

constexpr wint_t delete_character = 127;  // what most terminals send for Backspace
constexpr wint_t line_feed = 10;

std::optional<KeyCode> decode_function_key(wint_t value) {
  for (const auto& k : function_keys) {
    if (static_cast<wint_t>(k.curses) == value) return k.code;
  }
  return std::nullopt;
}

std::optional<KeyCode> decode_character(wint_t value) {
  if (value == delete_character) return key::backspace;
  if (value == line_feed) return key::enter;
  if (auto byte = unicode_to_cp437(static_cast<char32_t>(value))) return *byte;
  return std::nullopt;
}

}  // namespace

std::optional<KeyCode> decode_key(int status, wint_t value) {
  if (status == KEY_CODE_YES) return decode_function_key(value);
  if (status == OK) return decode_character(value);
  return std::nullopt;
}

void define_alternate_keys() {
  for (const auto& s : alternate_sequences) {
    // 0: not bound yet. A bound sequence or a prefix of one is left as terminfo has it.
    if (key_defined(s.bytes) == 0) define_key(s.bytes, s.curses);
  }
}

}  // namespace tavrel
