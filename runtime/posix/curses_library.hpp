// The terminal library, loaded only when a terminal is to be drawn on. A run
// that draws nothing (piped keys, no terminal) never maps ncursesw or its
// terminfo library: loading and relocating them took about as long as the
// rest of such a run's start (bench/RESULTS.md). The program calls ncurses by
// its usual names; curses_library.cpp defines each function it uses as a call
// through this table, and curses_variables.hpp turns the library's variables
// into reads through it.
#pragma once

#include <string>

#include <ncursesw/curses.h>

// term.h's type, without the capability macros that come with that header.
struct term;

namespace tavrel {

// The functions and variables of the library that the program uses, as the
// loaded library has them.
struct CursesLibrary {
  int (*clearok)(WINDOW*, bool);
  int (*curs_set)(int);
  int (*define_key)(const char*, int);
  int (*del_curterm)(term*);
  void (*delscreen)(SCREEN*);
  int (*doupdate)();
  int (*endwin)();
  int (*flushinp)();
  int (*intrflush)(WINDOW*, bool);
  bool (*is_term_resized)(int, int);
  int (*key_defined)(const char*);
  int (*keypad)(WINDOW*, bool);
  int (*leaveok)(WINDOW*, bool);
  SCREEN* (*newterm)(const char*, FILE*, FILE*);
  int (*nodelay)(WINDOW*, bool);
  int (*noecho)();
  int (*nonl)();
  int (*raw)();
  int (*reset_prog_mode)();
  int (*resize_term)(int, int);
  int (*scrollok)(WINDOW*, bool);
  int (*set_escdelay)(int);
  SCREEN* (*set_term)(SCREEN*);
  int (*setcchar)(cchar_t*, const wchar_t*, attr_t, NCURSES_PAIRS_T, const void*);
  int (*setupterm)(const char*, int, int*);
  char* (*tigetstr)(const char*);
  char* (*tiparm)(const char*, ...);  // no forwarding function: called through here
  int (*tputs)(const char*, int, int (*)(int));
  void (*use_env)(bool);
  void (*use_tioctl)(bool);
  int (*wadd_wch)(WINDOW*, const cchar_t*);
  int (*waddch)(WINDOW*, chtype);
  int (*waddnstr)(WINDOW*, const char*, int);
  int (*wclrtoeol)(WINDOW*);
  int (*werase)(WINDOW*);
  int (*wget_wch)(WINDOW*, wint_t*);
  int (*wmove)(WINDOW*, int, int);
  int (*wnoutrefresh)(WINDOW*);
  void (*wtimeout)(WINDOW*, int);

  WINDOW** stdscr;
  WINDOW** curscr;
  int* screen_lines;    // LINES
  int* screen_columns;  // COLS
  term** cur_term;
  cchar_t** wacs;
};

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

}  // namespace tavrel
