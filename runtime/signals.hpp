// SIGINT, SIGTERM and SIGHUP end the run through the normal closing steps. The
// handlers only note the signal and wake whoever waits; the key wait and the
// conversion loop look at the note and end the run from ordinary code.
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

}  // namespace tavrel
