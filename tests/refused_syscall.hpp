// For tests: one system call refused with a chosen errno in this process and
// every program it runs, as an older kernel or a sandbox refuses it. It cannot
// be taken back: call it in a child process only.
#pragma once

namespace tavrel::testing {

// False when the filter could not be installed.
bool refuse_syscall(long number, int error);

}  // namespace tavrel::testing
