// What may end a run from outside it: a signal on POSIX, a console control
// event on Windows. The host only notes its arrival; the key waits and the
// conversion loop end the run from ordinary code, through the normal closing
// steps. Each backend defines the first two. The key waits get the note through
// the services a run is given (KeyPipe::pending_interruption); the conversion
// loop and the closing steps ask for it here.
#pragma once

#include "runtime/endings/ending.hpp"

namespace tavrel {

// Installed before the console is set up, so that what sets it up keeps them.
void install_interruptions();
// What has arrived, as the signal number the run ends by (its exit code is
// 128 + it), or 0.
int pending_interruption();

// Ends the run (end_on_signal) when something has arrived.
inline void end_if_interrupted(int pending) {
  if (pending != 0) end_on_signal(pending);
}
inline void check_interruptions() { end_if_interrupted(pending_interruption()); }

}  // namespace tavrel
