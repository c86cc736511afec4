// What /proc says of a child the test runs: the call it sleeps in, its state
// and the CPU time it has used, to know that it waits without guessing a delay.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace tavrel::testing {

// The first field of /proc/PID/syscall: what the main thread is blocked in,
// -1 while it runs.
long blocked_in(pid_t pid);

// The state letter of /proc/PID/stat ('S' asleep, 'T' stopped, ...), '?' once
// the process is gone.
char state_of(pid_t pid);

// Whether the process has the signal set to be ignored, as /proc says.
bool ignores(pid_t pid, int signal_number);

// The CPU time the process has used, user and system, in clock ticks.
long cpu_ticks(pid_t pid);

// Whether the main thread is found blocked in call within time.
bool comes_to(pid_t pid, long call, std::chrono::milliseconds time = std::chrono::seconds(10));

}  // namespace tavrel::testing
