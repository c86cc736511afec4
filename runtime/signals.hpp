// Every signal whose default action would end the program is the program's own.
// Most end the run through the normal closing steps: their handler only notes
// the signal and wakes whoever waits, and the key wait and the conversion loop
// end the run from ordinary code. The crash signals cannot wait for that: their
// handler puts the terminal back with what was made ready for it, then the
// program dies by the same signal. SIGPIPE and SIGXFSZ are ignored, so that a
// broken pipe or a file-size limit is a write that fails.
#pragma once

namespace tavrel {

// Installed before the terminal is set up, so that ncurses keeps them.
void install_signal_handlers();
// The signal that arrived, or 0.
int pending_signal();
// Becomes readable when a signal arrives: a key wait polls it beside its input.
int signal_wake_fd();
// Ends the run (end_on_signal) when a signal has arrived.
void check_signals();

// What a crash signal's handler runs before the program dies: async-signal-safe
// calls only. One at a time; nullptr takes it away again.
using CrashRestore = void (*)();
void set_crash_restore(CrashRestore restore);

}  // namespace tavrel
