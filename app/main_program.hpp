// The program's one pass: the screen, the three fields, the two opens, the
// conversion and the closing line.
#pragma once

#include "app/progress.hpp"
#include "app/session.hpp"

namespace tavrel {

// Never returns: it ends through end_program, or through the first failure.
// record follows the run: the fields as they are typed, and the step it is at.
[[noreturn]] void main_program(Session& session, Progress& record);

}  // namespace tavrel
