// The pieces of --help that every host says alike, and the join that puts a
// host's help together from them when the program is compiled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tavrel::help {

inline constexpr std::string_view what_it_does = R"(
Turns a spreadsheet or database export into tab-delimited text: every comma
becomes a TAB, every double quote is left out, every other byte passes as it
is, and the source ends at its end or at its first 1Ah byte. A comma inside a
quoted field becomes a TAB too ("2,666" becomes 2<TAB>666).
A UTF-16 source (first bytes FF FE or FE FF) is converted so by 16-bit unit.

)";

// Each host then says how it ends a run from outside.
inline constexpr std::string_view leaving_early = R"(
To leave before anything is written, end the Source File or the Output File
field empty (Enter or Esc), then press a key)";

// Each host then says how the next name follows.
inline constexpr std::string_view full_field = R"(
A name of 12 characters (every alias such as COUNTR~1.CSV is one) fills its
field, and the field ends by itself: type the next name right after it, with
no Enter between, or that Enter ends the next field empty)";

// Each host then says what else a run ends with.
inline constexpr std::string_view exit_codes = R"(
Exit codes: 0 after the thank-you line; the error number after a failure
report (53 "File not found", 61 "Disk full", ...); 1 when the keys run out or
the )";

// After each host's list of options.
inline constexpr std::string_view other_arguments =
    R"(Any other argument is not read: the program runs as without it, and says so.

)";

// The pieces, one after another, as one array of characters.
template <const std::string_view&... pieces>
inline constexpr auto joined_characters = [] {
  std::array<char, (pieces.size() + ...)> characters{};
  auto at = characters.begin();
  ((at = std::copy(pieces.begin(), pieces.end(), at)), ...);
  return characters;
}();

template <const std::string_view&... pieces>
inline constexpr std::string_view joined{joined_characters<pieces...>.data(),
                                         joined_characters<pieces...>.size()};

}  // namespace tavrel::help
