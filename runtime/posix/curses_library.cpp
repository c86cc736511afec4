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
#include "runtime/text/inert_text.hpp"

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
         said.ends_with("out of memory") ||
         said.find(std::strerror(ENOMEM)) != std::string_view::npos;
}

Loaded load() {
  Loaded loaded;
  void* handle = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    // The loader names the file it found, whose path may come from the
    // environment: made inert here, so that every line that says it is safe.
    loaded.why_missing = error ? inert_text(error) : library_name;
    loaded.out_of_memory = error && is_out_of_memory(error);
    return loaded;
  }
  CursesLibrary& l = loaded.library;
  std::string& why = loaded.why_missing;
  bool complete = true;
#define TAVREL_TAKE_FUNCTION(result, name, parameters, arguments) \
  complete = complete && take(handle, #name, l.name, why);
#define TAVREL_TAKE_VARIABLE(type, member, exported) \
  complete = complete && take(handle, #exported, l.member, why);
  TAVREL_CURSES_FUNCTIONS(TAVREL_TAKE_FUNCTION)
  complete = complete && take(handle, "tiparm", l.tiparm, why);
  TAVREL_CURSES_VARIABLES(TAVREL_TAKE_VARIABLE)
#undef TAVREL_TAKE_FUNCTION
#undef TAVREL_TAKE_VARIABLE
  loaded.complete = complete;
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

// The forwarding functions, one for each function of the list. curses.h
// declares each of them, so the compiler checks every one against it.
// NOLINTNEXTLINE(bugprone-macro-parentheses): a declaration, whose pieces take none
#define TAVREL_FORWARD(result, name, parameters, arguments) \
  result name parameters { return curses().name arguments; }
extern "C" {
TAVREL_CURSES_FUNCTIONS(TAVREL_FORWARD)
}
#undef TAVREL_FORWARD
