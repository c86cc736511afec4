// Every signal whose default action would end the program is the program's own.
// Most end the run through the normal closing steps (runtime/endings/interruptions.hpp):
// their handler only notes the signal and wakes whoever waits. The crash
// signals cannot wait for that: their handler puts the terminal back with what
// was made ready for it, then the program dies by the same signal. SIGPIPE and
// SIGXFSZ are ignored, so that a broken pipe or a file-size limit is a write
// that fails. What the POSIX files beside it need of the signals is here.
#pragma once

#include <signal.h>

#include "runtime/endings/interruptions.hpp"

namespace tavrel {

// The signals the main thread waits for or reacts to: every one that ends the
// run, SIGCONT, and the terminal's SIGWINCH. Another thread keeps them blocked,
// so that they reach the main thread alone.
sigset_t program_signals();

// Becomes readable when a signal arrives: a key wait polls it beside its input.
// Made by the first call, since a run that never waits needs none; -1 where
// no pipe could be had, and a signal then only cuts the wait short.
int signal_wake_fd();
// Empties it once a wait has woken: what the signals said stays noted, and the
// next wait sleeps again.
void take_signal_wakes();

// What a crash signal's handler runs before the program dies: async-signal-safe
// calls only. One at a time; nullptr takes it away again.
using CrashRestore = void (*)();
void set_crash_restore(CrashRestore restore);

}  // namespace tavrel
