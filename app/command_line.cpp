// The options' texts and the listing of 8.3 names.
#include "app/command_line.hpp"

#include <algorithm>
#include <array>

#include "runtime/cp437.hpp"
#include "runtime/host_name.hpp"
#include "runtime/inert_text.hpp"

namespace tavrel {
namespace {

// Matches command-line arguments to an Option and builds the help, version and name-listing texts
// as strings for the caller; nothing here prints or keeps state. Arguments are compared whole with
// a fixed table of spellings. The listing takes entries in the order given, pads each 8.3 name by
// the characters it shows, then adds a folder mark, the host name and, where no short name reaches
// the entry, the reason.
struct Named {
  std::string_view spelling;
  Option option;
};

// The size has to match the rows: a larger count would leave a blank entry, whose empty spelling
// matches an empty argument.
constexpr std::array<Named, 3> options{{
    {"--help", Option::help},
    {"--version", Option::version},
    {"--names", Option::names},
}};

constexpr std::string_view help = R"(Usage: tavrel
       tavrel --names | --help | --version

Turns a spreadsheet or database export into tab-delimited text: every comma
becomes a TAB, every double quote is left out, every other byte passes as it
is, and the source ends at its end or at its first 1Ah byte. A comma inside a
quoted field becomes a TAB too ("2,666" becomes 2<TAB>666).

The program asks, full screen, for a Path (preset to C:\), a Source File and
an Output File. Drive C: is the folder it was started in, and C:\ is that
folder; nothing outside it can be reached. When standard input is not a
terminal, each character of it is one key and CR is Enter:
    printf '\rdata.csv\rout.txt\r' | tavrel

To leave before anything is written, end the Source File or the Output File
field empty (Enter or Esc), then press a key; SIGINT from outside ends the
program at any time (exit code 130).

Names are eight-plus-three names, found ignoring the case of a to z. A longer
host name is also reached by its short alias: country-codes.csv is
COUNTR~1.CSV. When several names of a folder share the first six characters
and the extension, each alias takes two characters and four hex digits of a
hash of the name instead (CO3F9A~1.CSV). tavrel --names shows which name to
type for each file of the current folder.

Exit codes: 0 after the thank-you line; the error number after a failure
report (53 "File not found", 61 "Disk full", ...); 1 when the keys run out or
the terminal cannot be set up; 128 + n when ended by signal n.

Options:
  --names    list the current folder's entries with the 8.3 name of each
  --help     show this text
  --version  show the version

Manual: man tavrel (doc/tavrel.1 in the sources).
)";

// Each reason starts with two spaces because it is appended straight after the host name; a
// reachable entry gets an empty text.
std::string_view why_unreachable(Reach reach) {
  switch (reach) {
    case Reach::own_name:
    case Reach::alias: return "";
    case Reach::shadowed: return "  (unreachable: another file has this 8.3 name)";
    case Reach::ambiguous: return "  (unreachable: another file has the same alias)";
    case Reach::withheld: return "  (unreachable: its hashed alias reads as the short one)";
    case Reach::leads_out: return "  (unreachable: a link that leads out of C:)";
    case Reach::not_utf8: return "  (unreachable: the name is not UTF-8)";
    case Reach::no_alias: return "  (unreachable: nothing to make an alias from)";
  }
  return "";
}

constexpr std::size_t short_name_column = 13;

// What a terminal advances by for inert UTF-8 text: one cell a character.
std::size_t characters(std::string_view text) {
  // UTF-8 continuation bytes have 10 as their top two bits, so only a character's first byte
  // counts: é, stored as C3 A9, counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
// Both marks are seven characters wide, so host names line up.
constexpr std::string_view folder_mark = "<DIR>  ";
constexpr std::string_view file_mark = "       ";

}  // namespace

Option option_of(std::span<const std::string_view> arguments) {
  // The first recognized argument decides, whatever the table's order: --version --help gives
  // version. Unknown arguments are passed over.
  for (const auto argument : arguments) {
    for (const auto& named : options) {
      if (argument == named.spelling) return named.option;
    }
  }
  return Option::none;
}

std::string help_text() { return std::string(help); }

std::string version_line() { return "tavrel " TAVREL_VERSION "\n"; }

std::string names_listing(std::span<const ShortEntry> entries) {
  std::string listing;
  for (const auto& entry : entries) {
    // The 8.3 name is code page 437: shown as its host spelling, padded by
    // characters, not bytes. Both columns come from the host's names.
    const std::string short_name = entry.short_name.empty() ? "-" : entry.short_name;
    const std::string shown_short = inert_text(host_spelling(short_name));
    listing += shown_short;
    // The cap at 12 keeps at least one space and stops the unsigned subtraction from wrapping: a
    // 12-character name gets 1 space, a lone - gets 12.
    listing.append(short_name_column - std::min(characters(shown_short), short_name_column - 1),
                   ' ');
    listing += entry.folder ? folder_mark : file_mark;
    listing += inert_text(entry.host_name);
    listing += why_unreachable(entry.reach);
    listing += '\n';
  }
  return listing;
}

}  // namespace tavrel
