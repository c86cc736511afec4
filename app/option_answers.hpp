// What the program answers to an option instead of a run.
#pragma once

#include "app/command_line.hpp"

namespace tavrel {

// Writes the option's answer and gives its exit code.
int answer(Option option);

}  // namespace tavrel
