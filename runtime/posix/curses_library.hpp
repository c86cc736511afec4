// The terminal library, loaded only when a terminal is to be drawn on. A run
// that draws nothing (piped keys, no terminal) never maps ncursesw or its
// terminfo library: loading and relocating them took about as long as the
// rest of such a run's start (bench/RESULTS.md). The program calls ncurses by
// its usual names; curses_library.cpp defines each function it uses as a call
// through this table, and curses_variables.hpp turns the library's public
// variables into reads through it.
#pragma once

#include <string>

#include <ncursesw/curses.h>

// term.h's type, without the capability macros that come with that header.
struct term;

namespace tavrel {

// Every function of the library that the program calls, once: its result, its
// name as the library exports it, its parameters, and the arguments passed on.
// The table's members, the loader's look-ups and the forwarding functions
// (curses_library.cpp) are all made from this list.
// clang-format off
#define TAVREL_CURSES_FUNCTIONS(X)                                                          \
  X(int, clearok, (WINDOW* w, bool on), (w, on))                                            \
  X(int, curs_set, (int visibility), (visibility))                                          \
  X(int, define_key, (const char* definition, int code), (definition, code))                \
  X(int, del_curterm, (term* t), (t))                                                       \
  X(void, delscreen, (SCREEN* s), (s))                                                      \
  X(int, doupdate, (), ())                                                                  \
  X(int, endwin, (), ())                                                                    \
  X(int, flushinp, (), ())                                                                  \
  X(int, intrflush, (WINDOW* w, bool on), (w, on))                                          \
  X(bool, is_term_resized, (int rows, int width), (rows, width))                            \
  X(int, key_defined, (const char* definition), (definition))                               \
  X(int, keypad, (WINDOW* w, bool on), (w, on))                                             \
  X(int, leaveok, (WINDOW* w, bool on), (w, on))                                            \
  X(SCREEN*, newterm, (const char* type, FILE* out, FILE* in), (type, out, in))             \
  X(int, nodelay, (WINDOW* w, bool on), (w, on))                                            \
  X(int, noecho, (), ())                                                                    \
  X(int, nonl, (), ())                                                                      \
  X(int, raw, (), ())                                                                       \
  X(int, reset_prog_mode, (), ())                                                           \
  X(int, resize_term, (int rows, int width), (rows, width))                                 \
  X(int, scrollok, (WINDOW* w, bool on), (w, on))                                           \
  X(int, set_escdelay, (int ms), (ms))                                                      \
  X(SCREEN*, set_term, (SCREEN* s), (s))                                                    \
  X(int, setcchar, (cchar_t* cell, const wchar_t* text, attr_t attributes,                  \
                    NCURSES_PAIRS_T pair, const void* options),                             \
    (cell, text, attributes, pair, options))                                                \
  X(int, setupterm, (const char* type, int fd, int* status), (type, fd, status))            \
  X(char*, tigetstr, (const char* name), (name))                                            \
  X(int, tputs, (const char* s, int affected, int (*put)(int)), (s, affected, put))         \
  X(void, use_env, (bool on), (on))                                                         \
  X(void, use_tioctl, (bool on), (on))                                                      \
  X(int, wadd_wch, (WINDOW* w, const cchar_t* cell), (w, cell))                             \
  X(int, waddch, (WINDOW* w, chtype c), (w, c))                                             \
  X(int, waddnstr, (WINDOW* w, const char* s, int n), (w, s, n))                            \
  X(int, wclrtoeol, (WINDOW* w), (w))                                                       \
  X(int, werase, (WINDOW* w), (w))                                                          \
  X(int, wget_wch, (WINDOW* w, wint_t* value), (w, value))                                  \
  X(int, wmove, (WINDOW* w, int y, int x), (w, y, x))                                       \
  X(int, wnoutrefresh, (WINDOW* w), (w))                                                    \
  X(void, wtimeout, (WINDOW* w, int ms), (w, ms))

// Every variable the program reads: its type, the table's member for it, and
// the name the library exports it under.
#define TAVREL_CURSES_VARIABLES(X)                                                          \
  X(WINDOW*, stdscr, stdscr)                                                                \
  X(WINDOW*, curscr, curscr)                                                                \
  X(int, screen_lines, LINES)                                                               \
  X(int, screen_columns, COLS)                                                              \
  X(term*, cur_term, cur_term)                                                              \
  X(cchar_t*, wacs, _nc_wacs)
// clang-format on

// Declarations, whose pieces take no parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TAVREL_CURSES_FUNCTION_MEMBER(result, name, parameters, arguments) result(*name) parameters;
#define TAVREL_CURSES_VARIABLE_MEMBER(type, member, exported) type* member;
// NOLINTEND(bugprone-macro-parentheses)

// The functions and variables of the library that the program uses, as the
// loaded library has them.
struct CursesLibrary {
  TAVREL_CURSES_FUNCTIONS(TAVREL_CURSES_FUNCTION_MEMBER)
  // Variadic, so no forwarding function: called through here.
  char* (*tiparm)(const char*, ...);
  TAVREL_CURSES_VARIABLES(TAVREL_CURSES_VARIABLE_MEMBER)
};

#undef TAVREL_CURSES_FUNCTION_MEMBER
#undef TAVREL_CURSES_VARIABLE_MEMBER

// The library, loaded on the first call; nullptr when it cannot be loaded or
// lacks a name, and why_curses_missing() then says which.
const CursesLibrary* curses_library();
// Whether the library failed to load for want of memory alone.
bool curses_out_of_memory();
std::string why_curses_missing();
// The package that holds the library, as Debian and its kin name it.
std::string curses_package();

// The loaded library for the calls through it, which are only made once a
// terminal has been set up with it: without one the program stops there.
const CursesLibrary& curses();

// The library's wide glyph for an alternate character set index (the WACS_
// values), read through the table.
inline const cchar_t* alternate_glyph(char acs) {
  return &(*curses().wacs)[static_cast<unsigned char>(acs)];
}

}  // namespace tavrel
