// What the signal handlers do for the terminal. ncurses makes a write again
// when a signal interrupts it, so a terminal that does not read (a frozen
// link, a stopped client) would hold the program in its write however it is
// told to end. While such a write may be under way, its descriptor is named
// here; a signal that ends the run then points that descriptor at /dev/null,
// the write finishes at once, and the terminal is put back through another
// descriptor, within a bounded time. And after a stop, the program is told it
// was continued, so that it can take the terminal back.
#pragma once

namespace tavrel {

// Around every write to the terminal that the program itself cannot bound.
void begin_terminal_write(int fd);
void end_terminal_write();
// The same as a guard: fd is named for as long as ncurses or the program writes to it.
class TerminalWrite {
 public:
  explicit TerminalWrite(int fd) { begin_terminal_write(fd); }
  ~TerminalWrite() { end_terminal_write(); }
  TerminalWrite(const TerminalWrite&) = delete;
  TerminalWrite& operator=(const TerminalWrite&) = delete;
};
// Whether a signal has pointed the terminal's descriptor at /dev/null.
bool terminal_writes_silenced();

// True once after each SIGCONT.
bool take_continued();

}  // namespace tavrel
