// The cursor shape sequences of the Linux console and of terminfo's Ss and Se.
#include "runtime/posix/cursor_shapes.hpp"

#include "runtime/posix/curses_library.hpp"
#include "runtime/posix/terminfo_string.hpp"

#include <ncursesw/curses.h>
// Last: term.h defines a macro for every capability name (lines, tab, ...).
#include <ncursesw/term.h>

namespace tavrel {
namespace {

constexpr int decscusr_blinking_block = 1;
constexpr int decscusr_blinking_underline = 3;
constexpr int decscusr_default = 0;

std::string with_parameter(const char* cap, int value) {
  // tiparm takes a varying list, which no forwarding function can pass on.
  const char* s = curses().tiparm(cap, value);
  return s ? s : "";
}

}  // namespace

ShapeSequences shape_sequences(std::string_view term) {
  if (term == "linux" || term.starts_with("linux-")) return {"\033[?6c", "\033[?2c", "\033[?0c"};
  const char* ss = tigetstr("Ss");
  if (!has_string(ss)) return {};
  const char* se = tigetstr("Se");
  return {with_parameter(ss, decscusr_blinking_block),
          with_parameter(ss, decscusr_blinking_underline),
          has_string(se) ? std::string(se) : with_parameter(ss, decscusr_default)};
}

}  // namespace tavrel
