#include "runtime/posix/terminal_type.hpp"

#include "runtime/inert_text.hpp"

namespace tavrel {
namespace {

// TERM comes from outside: said as it is, it could drive the terminal.
std::string none_usable(std::string_view term) {
  if (term.empty()) return "tavrel: TERM is not set; set TERM=xterm-256color\n";
  return "tavrel: no usable terminfo entry for TERM=" + inert_text(term) +
         "; install it or set TERM=xterm-256color\n";
}

std::string drawn_as(std::string_view term, std::string_view family) {
  return "tavrel: TERM=" + inert_text(term) + " has no terminfo entry here; drawn as " +
         inert_text(family) + "\n";
}

}  // namespace

std::string_view terminal_family(std::string_view type) {
  const auto dash = type.find('-');
  if (dash == std::string_view::npos) return {};
  return type.substr(0, dash);
}

TerminalChoice choose_terminal_type(const char* term, const TerminfoLookup& lookup) {
  const std::string_view name = term ? term : "";
  if (name.empty()) return {std::nullopt, none_usable(name)};
  const TerminfoEntry own = lookup(std::string(name));
  if (own == TerminfoEntry::usable) return {std::string(name), {}};
  // A type that is there but cannot draw is that terminal: no family draws on it.
  const std::string_view family = terminal_family(name);
  if (own == TerminfoEntry::missing && !family.empty() &&
      lookup(std::string(family)) == TerminfoEntry::usable) {
    return {std::string(family), drawn_as(name, family)};
  }
  return {std::nullopt, none_usable(name)};
}

}  // namespace tavrel
