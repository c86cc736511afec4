// The family rule and the choice of a terminfo description, against a made-up
// terminfo database.
#include "runtime/posix/terminal_type.hpp"

#include <map>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// The family is cut at the first dash, so "screen-256color-bce" gives "screen". No dash at all
// ("xterm") and a dash in front ("-x") both give an empty family, which choose_terminal_type takes
// as having none to look up.
TEST(TerminalFamily, IsWhatComesBeforeTheFirstDash) {
  struct Case {
    std::string_view type;
    std::string_view family;
  };
  const Case cases[] = {
      {"xterm-ghostty", "xterm"},
      {"xterm-256color", "xterm"},
      {"tmux-256color", "tmux"},
      {"screen-256color-bce", "screen"},
      {"rxvt-unicode-256color", "rxvt"},
      {"xterm", ""},
      {"-x", ""},
      {"", ""},
      {"a-", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_family(c.type), c.family) << c.type;
}

// Here "printer" is usable while "printer-x" is there but cannot draw: the expected refusal shows
// that a family stands in only for a missing entry.
TEST(TerminalChoice, OwnEntryFirstThenTheFamilyWhereTheEntryIsMissing) {
  const std::map<std::string, TerminfoEntry> known = {
      {"xterm", TerminfoEntry::usable},   {"xterm-256color", TerminfoEntry::usable},
      {"screen", TerminfoEntry::usable},  {"printer-x", TerminfoEntry::cannot_draw},
      {"printer", TerminfoEntry::usable}, {"dumb", TerminfoEntry::missing},
  };
  // A type that is not in the map counts as missing, as on a host without its entry.
  const TerminfoLookup lookup = [&known](const std::string& type) {
    const auto it = known.find(type);
    return it == known.end() ? TerminfoEntry::missing : it->second;
  };
  struct Case {
    const char* term;
    std::optional<std::string> type;
    std::string note;
  };
  const std::string advice = " here; install it or set TERM=xterm-256color\n";
  const std::string cannot_move =
      " is a terminal that cannot move the cursor; set TERM=xterm-256color\n";
  // The two names with control bytes take different ways. The first has the known family "xterm"
  // before its dash and is drawn as that. The second has its control bytes before the dash, so its
  // family is not in the map either and nothing draws. Both notes must show the bytes as printable
  // \x1b and \x07.
  const Case cases[] = {
      {"xterm-256color", "xterm-256color", ""},
      {"xterm-ghostty", "xterm",
       "tavrel: TERM=xterm-ghostty has no terminfo entry here; drawn as xterm\n"},
      {"screen-new-x", "screen",
       "tavrel: TERM=screen-new-x has no terminfo entry here; drawn as screen\n"},
      {"printer-x", std::nullopt, "tavrel: TERM=printer-x" + cannot_move},
      {"ghostty", std::nullopt, "tavrel: no terminfo entry for TERM=ghostty" + advice},
      {"wezterm-x", std::nullopt, "tavrel: no terminfo entry for TERM=wezterm-x" + advice},
      {"dumb", std::nullopt, "tavrel: TERM=dumb" + cannot_move},
      {"xterm-\x1b]0;t\x07", "xterm",
       "tavrel: TERM=xterm-\\x1b]0;t\\x07 has no terminfo entry here; drawn as xterm\n"},
      {"x\x1b]0;t\x07-y", std::nullopt,
       "tavrel: no terminfo entry for TERM=x\\x1b]0;t\\x07-y" + advice},
      {"", std::nullopt, "tavrel: TERM is empty; set TERM=xterm-256color\n"},
      {nullptr, std::nullopt, "tavrel: TERM is not set; set TERM=xterm-256color\n"},
  };
  for (const auto& c : cases) {
    const TerminalChoice choice = choose_terminal_type(c.term, lookup);
    const char* shown = c.term ? c.term : "(unset)";
    EXPECT_EQ(choice.type, c.type) << shown;
    EXPECT_EQ(choice.note, c.note) << shown;
  }
}

}  // namespace
}  // namespace tavrel
