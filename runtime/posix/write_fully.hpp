// Bytes for the terminal or a standard stream, written whole. A descriptor that
// refuses them (the terminal gone, the reader of a pipe gone) gets nothing
// more: nobody is left to read it. A write that a signal ending the run
// interrupts is not made again: it may be waiting for a reader that never
// comes. Only write() is called, so a signal handler may use it too.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "runtime/signals.hpp"

namespace tavrel {

inline void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR && pending_signal() == 0) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace tavrel
