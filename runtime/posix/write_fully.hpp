// Bytes for the terminal or a standard stream, written whole. A descriptor that
// refuses them (the terminal gone, the reader of a pipe gone) gets nothing
// more: nobody is left to read it. A write that a signal ending the run
// interrupts is not made again, and after such a signal none waits: it may be
// waiting for a reader that never comes. Only write() and poll() are called,
// so a signal handler may use it too.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "runtime/endings/interruptions.hpp"

namespace tavrel {

// Whether fd takes bytes now without waiting; poll() may be called from a
// signal handler as well.
inline bool writable_now(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

// True when every byte went out.
inline bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Once a signal has ended the run, nothing waits for a reader any more.
    if (pending_interruption() != 0 && !writable_now(fd)) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR && pending_interruption() == 0) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tavrel
