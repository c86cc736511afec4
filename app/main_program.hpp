// The program's one pass: the screen, the three fields, the two opens, the
// conversion and the closing line.
#pragma once

#include "app/session.hpp"

namespace tavrel {

// Never returns: it ends through end_program, or through the first failure.
[[noreturn]] void main_program(Session& session);

}  // namespace tavrel
