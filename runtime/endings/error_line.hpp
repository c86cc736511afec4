// The one form of a line on standard error: the program's name in front.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// What every line on standard error starts with.
inline constexpr std::string_view program_name = "tavrel: ";

// One line for standard error: the program's name and the text on one line,
// whatever bytes it holds printed safely.
std::string error_line(std::string_view text);

// The same for text whose outside pieces were made inert already: only the
// program's name in front and the line end after it.
std::string said_line(std::string_view safe_text);

}  // namespace tavrel
