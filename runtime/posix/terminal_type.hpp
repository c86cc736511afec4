// Which terminfo description draws on the terminal TERM names: its own, or,
// where this host has no entry for it, the one of its family (xterm-ghostty is
// drawn as an xterm). Pure: the terminfo lookup is handed in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// What the host's terminfo says of one type.
enum class TerminfoEntry {
  usable,       // it can address the cursor
  cannot_draw,  // there, but without cursor addressing (a hardcopy terminal)
  missing,      // no entry, or only a generic one such as dumb
};

using TerminfoLookup = std::function<TerminfoEntry(const std::string& type)>;

// What comes before the first '-' of a type ("xterm" of "xterm-ghostty");
// empty when there is no such part.
std::string_view terminal_family(std::string_view type);

struct TerminalChoice {
  std::optional<std::string> type;  // the description to draw with, none when no entry will do
  std::string note;                 // the line said on standard error after the run, if any
};

// TERM's own entry when it is usable; when it is missing, its family's.
TerminalChoice choose_terminal_type(const char* term, const TerminfoLookup& lookup);

}  // namespace tavrel
