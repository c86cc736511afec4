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

// Writes the option's answer and gives its exit code: 0 when all of it went
// out, 1 when not; for --names, the error's number when the start folder cannot
// be listed, and 1 when the listing cannot be made at all.
int answer(Option option);

}  // namespace tavrel
