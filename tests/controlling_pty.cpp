// A pseudo-terminal that a child takes as its controlling terminal.
#include "tests/controlling_pty.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstddef>

namespace tavrel::testing {

// Opens a pseudo-terminal pair at construction and lends its slave side to a child by name. Both
// descriptors close on exec, so the child reopens the slave itself, which makes it the controlling
// terminal of a session leader that has none. If openpty fails, the name stays empty and ready()
// is false.
ControllingPty::ControllingPty(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, O_NONBLOCK);
  slave_name_ = ttyname(slave_);
}

ControllingPty::~ControllingPty() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void ControllingPty::take_in_child() const {
  const int fd = open(slave_name_.c_str(), O_RDWR);
  if (fd < 0) _exit(125);
  close(fd);
}

std::string ControllingPty::written() const {
  std::string out;
  char buffer[4096];
  // Reading takes the bytes off the master, so a second call returns only what came since.
  for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void ControllingPty::type(std::string_view keys) const {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace tavrel::testing
