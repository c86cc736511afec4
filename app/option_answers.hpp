// What the program answers to an option instead of a run.
#pragma once

#include <string_view>

#include "app/options.hpp"

namespace tavrel {

// Writes the option's answer and gives its exit code.
int answer(Option option);

// An option's text on standard output. A write that fails or stops short is
// the option's failure, said in one line, as other command-line tools do: 0
// when all of it went out, 1 when not.
int print_option_text(std::string_view text);

}  // namespace tavrel
