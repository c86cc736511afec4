// The terminal type chosen from TERM, and what is said when none will draw.
#include "runtime/posix/terminal_type.hpp"

#include <algorithm>
#include <array>

#include "runtime/endings/error_line.hpp"
#include "runtime/text/inert_text.hpp"

namespace tavrel {
namespace {

constexpr std::string_view working_type = "xterm-256color";

// The generic types terminfo has entries for that move no cursor: setupterm
// refuses them as it refuses a missing entry, so they are known by name.
constexpr std::array<std::string_view, 2> generic_types{"dumb", "unknown"};

bool is_generic(std::string_view term) {
  return std::find(generic_types.begin(), generic_types.end(), term) != generic_types.end();
}

// TERM comes from outside: its control bytes are shown escaped.
std::string none_usable(const char* term, TerminfoEntry own) {
  const std::string set = "set TERM=" + std::string(working_type);
  if (!term) return said_line("TERM is not set; " + set);
  const std::string_view name(term);
  if (name.empty()) return said_line("TERM is empty; " + set);
  if (own == TerminfoEntry::cannot_draw || is_generic(name)) {
    return said_line("TERM=" + inert_text(name) + " is a terminal that cannot move the cursor; " +
                     set);
  }
  return said_line("no terminfo entry for TERM=" + inert_text(name) + " here; install it or " +
                   set);
}

std::string drawn_as(std::string_view term, std::string_view family) {
  return said_line("TERM=" + inert_text(term) + " has no terminfo entry here; drawn as " +
                   inert_text(family));
}

}  // namespace

std::string_view terminal_family(std::string_view type) {
  const auto dash = type.find('-');
  if (dash == std::string_view::npos) return {};
  return type.substr(0, dash);
}

TerminalChoice choose_terminal_type(const char* term, const TerminfoLookup& lookup) {
  const std::string_view name = term ? term : "";
  if (name.empty()) return {std::nullopt, none_usable(term, TerminfoEntry::missing)};
  const TerminfoEntry own = lookup(std::string(name));
  if (own == TerminfoEntry::usable) return {std::string(name), {}};
  // A type that is there but cannot draw is that terminal: no family draws on it.
  const std::string_view family = terminal_family(name);
  if (own == TerminfoEntry::missing && !family.empty() &&
      lookup(std::string(family)) == TerminfoEntry::usable) {
    return {std::string(family), drawn_as(name, family)};
  }
  return {std::nullopt, none_usable(term, own)};
}

}  // namespace tavrel
