// The keys typed on the terminal, read through ncurses and the key table;
// piped keys from standard input; and the waits on either.
#include "runtime/posix/keys.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <optional>
#include <utility>

#include "runtime/endings/ending.hpp"
#include "runtime/keys/typed_keys.hpp"
#include "runtime/posix/interruptions.hpp"
#include "runtime/posix/retry_eintr.hpp"
#include "runtime/posix/utf8_locale.hpp"

#include <ncursesw/curses.h>
#include "runtime/posix/curses_variables.hpp"

namespace tavrel {
namespace {

// Standard input, which may have been left non-blocking by whoever shares it.
class StdinPipe final : public KeyPipe {
 public:
  bool ready() override { return input_ready(STDIN_FILENO); }

  Read read(std::span<std::uint8_t> into) override {
    const ssize_t n = retry_eintr([&] { return ::read(STDIN_FILENO, into.data(), into.size()); });
    if (n > 0) return {static_cast<std::size_t>(n), false};
    return {0, !(n < 0 && errno == EAGAIN)};
  }

  bool wait() override {
    wait_for_input(STDIN_FILENO);
    return true;
  }

  int pending_interruption() const override { return tavrel::pending_interruption(); }
};

constexpr short hangup_events = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

std::unique_ptr<KeyPipe> stdin_pipe() { return std::make_unique<StdinPipe>(); }

PipedText piped_text_of_locale() {
  std::setlocale(LC_CTYPE, "");
  return locale_is_utf8() ? PipedText::utf8 : PipedText::bytes;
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
  if (count == 2 && (fds[1].revents & POLLIN)) take_signal_wakes();
  // A hung-up terminal is readable too, and gives nothing: the hang-up counts.
  if (fds[0].revents & hangup_events) return Wakeup::hung_up;
  if (fds[0].revents & POLLIN) return Wakeup::input;
  return Wakeup::interrupted;
}

bool input_ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  const int n = retry_eintr([&] { return poll(&p, 1, 0); });
  return n > 0 && (p.revents & (POLLIN | hangup_events));
}

class TerminalKeys final : public TypedKeys {
 public:
  TerminalKeys(int tty, ScreenKeyHooks hooks) : TypedKeys(std::move(hooks)), tty_(tty) {}

  void discard_waiting() override {
    flushinp();
    decoder_.discard();
  }

 private:
  int pending_interruption() const override { return tavrel::pending_interruption(); }

  std::optional<KeyCode> poll_key() override {
    return decoder_.next_key([this] { return ready_input(); });
  }

  bool sleep_until_input() override { return wait_for_input(tty_) != Wakeup::hung_up; }

  // The terminal has gone away, whether or not its SIGHUP comes.
  [[noreturn]] void end_input_gone() override { end_on_signal(SIGHUP); }

  // What ncurses has read already; a resize is drawn at once and is no input.
  std::optional<CursesInput> ready_input() {
    for (;;) {
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) return std::nullopt;
      if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        hooks().resized();
        continue;
      }
      return CursesInput{status, value};
    }
  }

  int tty_;
  KeyDecoder decoder_;
};

std::unique_ptr<KeySource> terminal_keys(int tty, ScreenKeyHooks hooks) {
  return std::make_unique<TerminalKeys>(tty, std::move(hooks));
}

}  // namespace tavrel
