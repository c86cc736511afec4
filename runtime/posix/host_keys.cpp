// Piped keys: standard input read in blocks, handed out a key at a time.
#include "runtime/posix/host_keys.hpp"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>

#include "runtime/fatal.hpp"
#include "runtime/signals.hpp"

namespace tavrel {
namespace {

class StdinKeys final : public KeySource {
 public:
  StdinKeys(std::function<void()> before_wait, PipedText text)
      : before_wait_(std::move(before_wait)), text_(text) {}

  std::optional<KeyCode> poll_key() override {
    for (;;) {
      const PipedKey next = piped_key(unread(), text_, !at_end_);
      next_ += next.taken;
      if (next.key) return next.key;
      if (next.taken > 0) continue;  // a character code page 437 lacks: no key
      if (at_end_) end_keys_ran_out();
      if (!input_ready(STDIN_FILENO) || !fill()) return std::nullopt;
    }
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
    while (!at_end_ && input_ready(STDIN_FILENO)) {
      fill();
      next_ = filled_;
    }
  }

 private:
  std::span<const std::uint8_t> unread() const {
    return std::span(buffer_).subspan(next_, filled_ - next_);
  }

  // Reads after what is left unread, which is at most the start of one
  // character. Whether anything came or the end was found.
  bool fill() {
    const std::size_t left = filled_ - next_;
    std::memmove(buffer_.data(), buffer_.data() + next_, left);
    next_ = 0;
    filled_ = left;
    ssize_t n;
    do {
      n = read(STDIN_FILENO, buffer_.data() + left, buffer_.size() - left);
    } while (n < 0 && errno == EINTR);
    if (n > 0) filled_ += static_cast<std::size_t>(n);
    // A read error is as final as the end: no more keys will come either way.
    if (n <= 0 && !(n < 0 && errno == EAGAIN)) at_end_ = true;
    return n > 0 || at_end_;
  }

  std::function<void()> before_wait_;
  PipedText text_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
};

constexpr short hangup_events = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

std::unique_ptr<KeySource> stdin_keys(std::function<void()> before_wait, PipedText text) {
  return std::make_unique<StdinKeys>(std::move(before_wait), text);
}

PipedText piped_text_of_locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? PipedText::utf8 : PipedText::bytes;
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
