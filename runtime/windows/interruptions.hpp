// The console's control events: Ctrl+Break and the console's close, logoff and
// shutdown end the run through the normal closing steps, with the exit codes
// of the matching Linux signals. The handler, which Windows runs on a thread of
// its own, only notes the event and wakes whoever waits. It also provides what
// runtime/endings/interruptions.hpp declares (install_interruptions,
// pending_interruption), so that the portable loops look at the same note.
#pragma once

namespace tavrel {

// As signal numbers, so that end_on_signal gives 128 + n.
inline constexpr int break_signal = 2;  // Ctrl+Break, as SIGINT: 130
inline constexpr int close_signal = 1;  // close, logoff, shutdown, as SIGHUP: 129

// Set when a control event arrives; a key wait waits on it beside the input.
// A HANDLE, kept as void* so that users need no <windows.h>.
void* control_wake_event();

// A CTRL_C_EVENT arrived. With processed input off Windows sends none for a
// typed Ctrl+C, which comes as a key; Wine's terminal console sends one
// anyway, and the key source then delivers it as the key it was.
bool take_typed_ctrl_c();

}  // namespace tavrel
