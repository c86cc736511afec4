// The options' texts and the listing of 8.3 names.
#include "app/command_line.hpp"

#include <array>

#include "runtime/cp437.hpp"
#include "runtime/host_name.hpp"
#include "runtime/utf8.hpp"

namespace tavrel {
namespace {

struct Named {
  std::string_view spelling;
  Option option;
};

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
A UTF-16 source (first bytes FF FE or FE FF) is converted so by 16-bit unit.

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

// Host names come from outside: a byte that is no UTF-8 character, a control
// byte or a backslash is shown as an escape, so that a name can neither drive
// the terminal nor pass for another.
std::string shown(std::string_view host_name) {
  std::string text;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(host_name.data());
  for (std::size_t at = 0; at < host_name.size();) {
    const Utf8Char read = read_utf8({bytes + at, host_name.size() - at});
    const bool control = read.read == Utf8Read::character &&
                         (read.ch < 0x20 || read.ch == 0x7F || (read.ch >= 0x80 && read.ch < 0xA0));
    if (read.read != Utf8Read::character || control || read.ch == '\\') {
      constexpr std::string_view hex = "0123456789abcdef";
      text += bytes[at] == '\\' ? std::string("\\\\")
                                : std::string{'\\', 'x', hex[bytes[at] >> 4], hex[bytes[at] & 0xF]};
      ++at;
      continue;
    }
    text.append(host_name.substr(at, read.length));
    at += read.length;
  }
  return text;
}

std::string_view why_unreachable(Reach reach) {
  switch (reach) {
    case Reach::own_name:
    case Reach::alias: return "";
    case Reach::shadowed: return "  (unreachable: another file has this 8.3 name)";
    case Reach::ambiguous: return "  (unreachable: another file has the same alias)";
    case Reach::not_utf8: return "  (unreachable: the name is not UTF-8)";
    case Reach::no_alias: return "  (unreachable: nothing to make an alias from)";
  }
  return "";
}

constexpr std::size_t short_name_column = 13;
constexpr std::string_view folder_mark = "<DIR>  ";
constexpr std::string_view file_mark = "       ";

}  // namespace

Option option_of(std::span<const std::string_view> arguments) {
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
    // characters, not bytes.
    const std::string short_name = entry.short_name.empty() ? "-" : entry.short_name;
    listing += host_spelling(short_name);
    listing.append(short_name_column - std::min(short_name.size(), short_name_column - 1), ' ');
    listing += entry.folder ? folder_mark : file_mark;
    listing += shown(entry.host_name);
    listing += why_unreachable(entry.reach);
    listing += '\n';
  }
  return listing;
}

}  // namespace tavrel
