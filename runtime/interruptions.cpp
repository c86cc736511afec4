// The portable end of an interruption: the host notes it, ordinary code ends the run.
#include "runtime/interruptions.hpp"

#include "runtime/fatal.hpp"

namespace tavrel {

void check_interruptions() {
  if (const int s = pending_interruption()) end_on_signal(s);
}

}  // namespace tavrel
