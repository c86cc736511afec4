// Piped keys: standard input read in blocks, handed out a byte at a time.
#include "runtime/host_keys.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "runtime/fatal.hpp"
#include "runtime/signals.hpp"

namespace tavrel {
namespace {

class StdinKeys final : public KeySource {
 public:
  explicit StdinKeys(std::function<void()> before_wait) : before_wait_(std::move(before_wait)) {}

  std::optional<KeyCode> poll_key() override {
    if (next_ == filled_ && !at_end_ && input_ready(STDIN_FILENO)) fill();
    if (next_ < filled_) return buffer_[next_++];
    if (at_end_) end_keys_ran_out();
    return std::nullopt;
  }

  KeyCode wait_key() override {
    for (;;) {
      check_signals();
      if (auto key = poll_key()) return *key;
      if (before_wait_) before_wait_();
      wait_for_input(STDIN_FILENO);
    }
  }

  // Only what has already arrived goes; an end of input found on the way is
  // kept for the next key request, which then ends the run.
  void discard_waiting() override {
    next_ = filled_;
    while (!at_end_ && input_ready(STDIN_FILENO)) fill();
    next_ = filled_;
  }

 private:
  void fill() {
    ssize_t n;
    do {
      n = read(STDIN_FILENO, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    next_ = 0;
    filled_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    // A read error is as final as the end: no more keys will come either way.
    if (n <= 0 && !(n < 0 && errno == EAGAIN)) at_end_ = true;
  }

  std::function<void()> before_wait_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
};

constexpr short hangup_events = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

std::unique_ptr<KeySource> stdin_keys(std::function<void()> before_wait) {
  return std::make_unique<StdinKeys>(std::move(before_wait));
}

Wakeup wait_for_input(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  // The terminal keeps SIGWINCH blocked outside waits so that a resize cannot
  // slip in between looking at the screen size and going to sleep; it is let
  // through here, atomically, and wakes the wait.
  sigset_t during_wait;
  pthread_sigmask(SIG_BLOCK, nullptr, &during_wait);
  sigdelset(&during_wait, SIGWINCH);
  if (ppoll(fds, count, nullptr, &during_wait) < 0) return Wakeup::interrupted;
  if (fds[0].revents & POLLIN) return Wakeup::input;
  if (fds[0].revents & hangup_events) return Wakeup::hung_up;
  return Wakeup::interrupted;
}

bool input_ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & (POLLIN | hangup_events));
}

}  // namespace tavrel
