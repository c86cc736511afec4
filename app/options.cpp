// The options: their texts, the listing of 8.3 names, and the answers written out.
#include "app/options.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/endings/caught.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/endings/messages.hpp"
#include "runtime/host/host.hpp"
#include "runtime/host/host_files.hpp"
#include "runtime/host/host_texts.hpp"
#include "runtime/names/host_name.hpp"
#include "runtime/text/cp437.hpp"
#include "runtime/text/inert_text.hpp"

namespace tavrel {
namespace {

struct Named {
  std::string_view spelling;
  Option option;
};

constexpr std::array<Named, 5> options{{
    {"--help", Option::help},
    {"-h", Option::help},
    {"--version", Option::version},
    {"-V", Option::version},
    {"--names", Option::names},
}};

std::string_view why_unreachable(Reach reach) {
  switch (reach) {
    case Reach::own_name:
    case Reach::alias: return "";
    case Reach::shadowed: return "  (unreachable: another file has this 8.3 name)";
    case Reach::ambiguous: return "  (unreachable: another file has the same alias)";
    case Reach::withheld: return "  (unreachable: its hashed alias reads as the short one)";
    case Reach::leads_out: return "  (unreachable: a link that leads out of C:)";
    case Reach::device: return "  (unreachable: Windows takes the name for a device)";
    case Reach::not_utf8: return "  (unreachable: the name is not UTF-8)";
    case Reach::no_alias: return "  (unreachable: nothing to make an alias from)";
  }
  return "";
}

constexpr std::size_t short_name_column = 13;

// What a terminal advances by for inert UTF-8 text: one cell a character.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
constexpr std::string_view folder_mark = "<DIR>  ";
constexpr std::string_view file_mark = "       ";
constexpr std::string_view twelve_character_rule =
    "A name of 12 characters fills its field, which then ends by itself: type the next name\n"
    "right after it, with no Enter between (\\rCOUNTR~1.CSVout.txt\\r).\n";

// As ls orders a folder: by the locale's collation, then by the bytes.
std::vector<ShortEntry> in_host_name_order(std::span<const ShortEntry> entries) {
  std::vector<ShortEntry> sorted(entries.begin(), entries.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const ShortEntry& a, const ShortEntry& b) {
    const int collated = std::strcoll(a.host_name.c_str(), b.host_name.c_str());
    return collated != 0 ? collated < 0 : a.host_name < b.host_name;
  });
  return sorted;
}

}  // namespace

Option option_of(std::span<const std::string_view> arguments, std::string_view help_switch) {
  for (const auto argument : arguments) {
    for (const auto& named : options) {
      if (argument == named.spelling) return named.option;
    }
    if (!help_switch.empty() && argument == help_switch) return Option::help;
  }
  return Option::none;
}

std::string help_text() { return std::string(host_texts().help); }

std::string version_line() { return "tavrel " TAVREL_VERSION "\n"; }

std::string names_listing(std::span<const ShortEntry> entries) {
  std::string listing;
  for (const auto& entry : in_host_name_order(entries)) {
    // The 8.3 name is code page 437: shown as its host spelling, padded by
    // characters, not bytes. Both columns come from the host's names.
    const std::string short_name = entry.short_name.empty() ? "-" : entry.short_name;
    const std::string shown_short = inert_text(host_spelling(short_name));
    listing += shown_short;
    listing.append(short_name_column - std::min(characters(shown_short), short_name_column - 1),
                   ' ');
    listing += entry.folder ? folder_mark : file_mark;
    listing += inert_text(entry.host_name);
    listing += why_unreachable(entry.reach);
    listing += '\n';
  }
  return listing + std::string(twelve_character_rule);
}

namespace {

// An option's text on standard output. A write that fails or stops short is
// the option's failure, said in one line, as other command-line tools do: 0
// when all of it went out, 1 when not.
int print_option_text(std::string_view text) {
  if (write_standard_output(text)) return 0;
  write_standard_error(said_line("standard output could not be written"));
  return 1;
}

// --names: writes the listing of the start folder to standard output.
int list_names() {
  // Only the order of names, so that the listing reads as ls would show it.
  std::setlocale(LC_COLLATE, "");
  std::string listing;
  const Caught end =
      attempt([&listing] { listing = names_listing(short_names(HostFolder(".").entries())); });
  if (end.fault) {
    write_standard_error(error_line(*end.fault));
    return 1;
  }
  if (came_back(end)) return print_option_text(listing);
  write_standard_error(said_line("the start folder cannot be listed: " +
                                 std::string(error_message(end.ending.number))));
  return exit_code_for(end.ending);
}

}  // namespace

int answer(Option option) {
  switch (option) {
    case Option::help: return print_option_text(help_text());
    case Option::version: return print_option_text(version_line());
    case Option::names: return list_names();
    case Option::none: break;
  }
  return 0;
}

}  // namespace tavrel
