// The three options a packaged program answers: what it is, which version, and
// which 8.3 name reaches each file of the start folder. Anything else on the
// command line is not read (the program reads no arguments) and said so after
// the run.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/names/short_names.hpp"

namespace tavrel {

enum class Option { none, help, version, names };

// The first argument that is one of the options, spelled exactly: --help or -h
// (or the host's own help switch, /? on Windows), --version or -V, --names.
// None when there is none.
Option option_of(std::span<const std::string_view> arguments, std::string_view help_switch = {});

// The host's help text.
std::string help_text();
std::string version_line();

// The start folder as the program sees it, one entry a line in the order of
// the host names as ls sorts them (the collation of the locale): its 8.3 name,
// a mark for a folder, its host name, and why no name reaches it where none
// does. The last line says how a name of 12 characters is typed.
std::string names_listing(std::span<const ShortEntry> entries);

// --names: writes the listing of the start folder to standard output. The exit
// code: 0 for the listing, the error's number when the folder cannot be listed,
// 1 when the listing cannot be made at all.
int list_names();

// Writes the option's answer and gives its exit code.
int answer(Option option);

// An option's text on standard output. A write that fails or stops short is
// the option's failure, said in one line, as other command-line tools do: 0
// when all of it went out, 1 when not.
int print_option_text(std::string_view text);

}  // namespace tavrel
