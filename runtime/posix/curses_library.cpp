// Loading the terminal library on first use, and the program's ncurses calls
// forwarded to it. Each forwarding function has the library's own name and
// signature (curses.h declares them, so the compiler checks each one), which
// leaves the terminal code written against ncurses as usual. The program is
// not linked with the library, so its own calls end here; the library, loaded
// with its names kept local, calls its own functions.
#include "runtime/posix/curses_library.hpp"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/endings/error_line.hpp"
#include "runtime/posix/write_fully.hpp"

// Last: term.h defines a macro for every capability name (lines, tab, ...).
#include <ncursesw/term.h>

namespace tavrel {
namespace {

#define TAVREL_STRINGIFY(x) #x
#define TAVREL_SONAME(major) "libncursesw.so." TAVREL_STRINGIFY(major)
#define TAVREL_PACKAGE(major) "libncursesw" TAVREL_STRINGIFY(major)
// The library of the ABI the headers describe, and the package that holds it.
constexpr const char* library_name = TAVREL_SONAME(NCURSES_VERSION_MAJOR);
constexpr const char* package_name = TAVREL_PACKAGE(NCURSES_VERSION_MAJOR);

// Every function of the table, by the name the library exports it under.
// clang-format off
#define TAVREL_CURSES_FUNCTIONS(X)                                                        \
  X(clearok) X(curs_set) X(define_key) X(del_curterm) X(delscreen) X(doupdate) X(endwin)   \
  X(flushinp) X(intrflush) X(is_term_resized) X(key_defined) X(keypad) X(leaveok)          \
  X(newterm) X(nodelay) X(noecho) X(nonl) X(raw) X(reset_prog_mode) X(resize_term)        \
  X(scrollok) X(set_escdelay) X(set_term) X(setcchar) X(setupterm) X(tigetstr) X(tiparm)   \
  X(tputs) X(use_env) X(use_tioctl) X(wadd_wch) X(waddch) X(waddnstr) X(wclrtoeol) X(werase)         \
  X(wget_wch) X(wmove) X(wnoutrefresh) X(wtimeout)
// clang-format on

struct Loaded {
  CursesLibrary library{};
  bool complete = false;
  std::string why_missing;
  bool out_of_memory = false;  // the library is there, but there was no room to map it
};

template <typename T>
bool take(void* handle, const char* name, T& slot, std::string& why_missing) {
  void* found = dlsym(handle, name);
  if (!found) {
    why_missing = std::string(library_name) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<T>(found);  // NOLINT(bugprone-casting-through-void): dlsym's way
  return true;
}

// The loader says a mapping that found no room in its own words, with errno
// left at 0: "failed to map segment from shared object" with no reason after
// it, or "out of memory".
bool is_out_of_memory(const char* error) {
  const std::string_view said = error;
  return said.ends_with("failed to map segment from shared object") ||
         said.ends_with("out of memory") || said.find(std::strerror(ENOMEM)) != said.npos;
}

Loaded load() {
  Loaded loaded;
  void* handle = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    loaded.why_missing = error ? error : library_name;
    loaded.out_of_memory = error && is_out_of_memory(error);
    return loaded;
  }
  CursesLibrary& l = loaded.library;
  std::string& why = loaded.why_missing;
  bool complete = true;
#define TAVREL_TAKE(name) complete = complete && take(handle, #name, l.name, why);
  TAVREL_CURSES_FUNCTIONS(TAVREL_TAKE)
  loaded.complete =
      complete && take(handle, "stdscr", l.stdscr, why) && take(handle, "curscr", l.curscr, why) &&
      take(handle, "LINES", l.screen_lines, why) && take(handle, "COLS", l.screen_columns, why) &&
      take(handle, "cur_term", l.cur_term, why) && take(handle, "_nc_wacs", l.wacs, why);
#undef TAVREL_TAKE
  return loaded;
}

const Loaded& loaded() {
  static const Loaded once = load();
  return once;
}

}  // namespace

const CursesLibrary* curses_library() { return loaded().complete ? &loaded().library : nullptr; }

std::string why_curses_missing() { return loaded().why_missing; }

bool curses_out_of_memory() { return loaded().out_of_memory; }

std::string curses_package() { return package_name; }

const CursesLibrary& curses() {
  if (!loaded().complete) {
    // Only reached by a call that no set-up made possible: a fault of the program.
    write_fully(2, said_line("the terminal library is not loaded: " + loaded().why_missing));
    std::abort();
  }
  return loaded().library;
}

}  // namespace tavrel

using tavrel::curses;

// The forwarding functions, in the order of the table.
extern "C" {
int clearok(WINDOW* w, bool on) { return curses().clearok(w, on); }
int curs_set(int visibility) { return curses().curs_set(visibility); }
int define_key(const char* definition, int code) { return curses().define_key(definition, code); }
int del_curterm(TERMINAL* t) { return curses().del_curterm(t); }
void delscreen(SCREEN* s) { curses().delscreen(s); }
int doupdate() { return curses().doupdate(); }
int endwin() { return curses().endwin(); }
int flushinp() { return curses().flushinp(); }
int intrflush(WINDOW* w, bool on) { return curses().intrflush(w, on); }
bool is_term_resized(int rows, int width) { return curses().is_term_resized(rows, width); }
int key_defined(const char* definition) { return curses().key_defined(definition); }
int keypad(WINDOW* w, bool on) { return curses().keypad(w, on); }
int leaveok(WINDOW* w, bool on) { return curses().leaveok(w, on); }
SCREEN* newterm(const char* type, FILE* out, FILE* in) { return curses().newterm(type, out, in); }
int nodelay(WINDOW* w, bool on) { return curses().nodelay(w, on); }
int noecho() { return curses().noecho(); }
int nonl() { return curses().nonl(); }
int raw() { return curses().raw(); }
int reset_prog_mode() { return curses().reset_prog_mode(); }
int resize_term(int rows, int width) { return curses().resize_term(rows, width); }
int scrollok(WINDOW* w, bool on) { return curses().scrollok(w, on); }
int set_escdelay(int ms) { return curses().set_escdelay(ms); }
SCREEN* set_term(SCREEN* s) { return curses().set_term(s); }
int setcchar(cchar_t* cell, const wchar_t* text, const attr_t attributes, NCURSES_PAIRS_T pair,
             const void* options) {
  return curses().setcchar(cell, text, attributes, pair, options);
}
int setupterm(const char* type, int fd, int* status) {
  return curses().setupterm(type, fd, status);
}
char* tigetstr(const char* name) { return curses().tigetstr(name); }
int tputs(const char* s, int affected, int (*put)(int)) { return curses().tputs(s, affected, put); }
void use_env(bool on) { curses().use_env(on); }
void use_tioctl(bool on) { curses().use_tioctl(on); }
int wadd_wch(WINDOW* w, const cchar_t* cell) { return curses().wadd_wch(w, cell); }
int waddch(WINDOW* w, const chtype c) { return curses().waddch(w, c); }
int waddnstr(WINDOW* w, const char* s, int n) { return curses().waddnstr(w, s, n); }
int wclrtoeol(WINDOW* w) { return curses().wclrtoeol(w); }
int werase(WINDOW* w) { return curses().werase(w); }
int wget_wch(WINDOW* w, wint_t* value) { return curses().wget_wch(w, value); }
int wmove(WINDOW* w, int y, int x) { return curses().wmove(w, y, x); }
int wnoutrefresh(WINDOW* w) { return curses().wnoutrefresh(w); }
void wtimeout(WINDOW* w, int ms) { curses().wtimeout(w, ms); }
}
