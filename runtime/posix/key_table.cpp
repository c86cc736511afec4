// The key table: ncurses function keys to the PC's extended key codes, typed
// characters to their code page 437 bytes, and what follows an Esc.
#include "runtime/posix/key_table.hpp"

#include <ncursesw/curses.h>

#include <cstdint>

#include "runtime/text/cp437.hpp"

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
    {KEY_DC, key::del},          {KEY_F(1), key::function_key(1)},             {KEY_F(2), key::function_key(2)},
    {KEY_F(3), key::function_key(3)},             {KEY_F(4), key::function_key(4)},             {KEY_F(5), key::function_key(5)},
    {KEY_F(6), key::function_key(6)},             {KEY_F(7), key::function_key(7)},             {KEY_F(8), key::function_key(8)},
    {KEY_F(9), key::function_key(9)},             {KEY_F(10), key::f10},            {KEY_F(11), key::f11},
    {KEY_F(12), key::f12},       {KEY_BTAB, key::shift_tab},             {KEY_BACKSPACE, key::backspace},
    {KEY_ENTER, key::enter},
};
// clang-format on

struct AlternateSequence {
  const char* bytes;
  int curses;
};

// Normal and application cursor mode, the VT220 and rxvt forms of Home/End, and
// the xterm and VT220 editing and function keys.
constexpr AlternateSequence alternate_sequences[] = {
    {"\033[A", KEY_UP},      {"\033OA", KEY_UP},      {"\033[B", KEY_DOWN},
    {"\033OB", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033OC", KEY_RIGHT},
    {"\033[D", KEY_LEFT},    {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
    {"\033OH", KEY_HOME},    {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},     {"\033OF", KEY_END},     {"\033[4~", KEY_END},
    {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033OP", KEY_F(1)},
    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},  {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
};

constexpr wint_t delete_character = 127;  // what most terminals send for Backspace
constexpr wint_t line_feed = 10;
constexpr wint_t escape = 27;
constexpr wint_t control_sequence = '[';  // ESC [: parameters, intermediates, a final byte
constexpr wint_t single_shift = 'O';      // ESC O: one final byte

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

bool is_character(const CursesInput& in) { return in.status == OK; }
bool is_character(const CursesInput& in, wint_t ch) { return is_character(in) && in.value == ch; }
bool in_range(const CursesInput& in, wint_t low, wint_t high) {
  return is_character(in) && in.value >= low && in.value <= high;
}
bool is_printable(const CursesInput& in) { return in_range(in, 0x20, 0x7E); }
bool is_sequence_middle(const CursesInput& in) { return in_range(in, 0x20, 0x3F); }
bool is_sequence_final(const CursesInput& in) { return in_range(in, 0x40, 0x7E); }

}  // namespace

std::optional<KeyCode> decode_key(int status, wint_t value) {
  if (status == KEY_CODE_YES) return decode_function_key(value);
  if (status == OK) return decode_character(value);
  return std::nullopt;
}

std::optional<CursesInput> KeyDecoder::take(const Ready& ready) {
  if (!held_) return ready();
  const CursesInput in = *held_;
  held_.reset();
  return in;
}

std::optional<KeyCode> KeyDecoder::next_key(const Ready& ready) {
  while (const auto in = take(ready)) {
    if (is_character(*in, escape)) {
      if (const auto key = after_esc(ready)) return key;
    } else if (const auto key = decode_key(in->status, in->value)) {
      return key;
    }
  }
  return std::nullopt;
}

std::optional<KeyCode> KeyDecoder::after_esc(const Ready& ready) {
  const auto follower = ready();
  if (!follower) return key::esc;
  if (is_character(*follower, control_sequence) || is_character(*follower, single_shift)) {
    const auto next = ready();
    if (next && is_printable(*next)) {
      skip_sequence(follower->value, *next, ready);
      return std::nullopt;
    }
    if (next) held_ = next;
    return alt_key(follower->value);
  }
  if (is_printable(*follower)) return alt_key(follower->value);
  held_ = follower;
  return key::esc;
}

// Up to the final byte of an ESC [ sequence, or the one byte after ESC O. A byte
// that cannot be part of it ends it early and is kept as input of its own.
void KeyDecoder::skip_sequence(wint_t introducer, CursesInput next, const Ready& ready) {
  if (introducer == control_sequence) {
    while (is_sequence_middle(next)) {
      const auto more = ready();
      if (!more) return;
      next = *more;
    }
  }
  if (!is_sequence_final(next)) held_ = next;
}

void define_alternate_keys() {
  for (const auto& s : alternate_sequences) {
    // 0: not bound yet. A bound sequence or a prefix of one is left as terminfo has it.
    if (key_defined(s.bytes) == 0) define_key(s.bytes, s.curses);
  }
}

}  // namespace tavrel
