// The terminal library's variables, read through the loaded library: included
// after <ncursesw/curses.h> (and <ncursesw/term.h>, where that is used), in
// each file that uses them. The program is not linked with the library, so
// its own copies of these would never be set.
#pragma once

#include "runtime/posix/curses_library.hpp"

#define stdscr (*::tavrel::curses().stdscr)
#define curscr (*::tavrel::curses().curscr)
#define LINES (*::tavrel::curses().screen_lines)
#define COLS (*::tavrel::curses().screen_columns)
#define cur_term (*::tavrel::curses().cur_term)
// The wide line-drawing glyphs are read through alternate_glyph, so that the
// library's internal names are left as they are.
