// The POSIX run: the controlling terminal if there is one, piped keys otherwise,
// and the standard streams kept taken so that no file gets their numbers.
#include "runtime/run_host.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/posix/keys.hpp"
#include "runtime/posix/terminal.hpp"
#include "runtime/posix/write_fully.hpp"
#include "runtime/interruptions.hpp"

namespace tavrel {
namespace {

// A closed standard stream would hand its number to the first file opened.
void keep_standard_streams_taken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

// Whether the controlling terminal, if any, may be drawn on without stopping
// the program: a background job that set the terminal's modes would be stopped
// until it is brought to the foreground.
bool terminal_is_in_our_foreground() {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return true;  // none: nothing to stop on
  const bool ours = tcgetpgrp(tty) == getpgrp();
  close(tty);
  return ours;
}

class PosixRun final : public RunHost {
 public:
  // Piped keys need no screen: a terminal that cannot be drawn on, or that
  // belongs to another job, leaves them headless, as if there were none.
  void connect(const Console& console) override {
    if (stdin_is_terminal_ || terminal_is_in_our_foreground()) {
      terminal_ = Terminal::open(
          stdin_is_terminal_ ? IfCannotDraw::fail : IfCannotDraw::run_headless, &terminal_note_);
    }
    if (terminal_) display_ = terminal_.get();
    if (terminal_ && stdin_is_terminal_) {
      keys_ = terminal_->keys(console);
    } else {
      keys_ = stdin_keys([this, &console] { display_->show(console); }, piped_text_of_locale());
    }
  }

  Display& display() override { return *display_; }

  KeySource& keys() override {
    if (!keys_) keys_ = stdin_keys([] {}, PipedText::bytes);
    return *keys_;
  }

  bool stdout_in_model() const override { return terminal_ && stdout_is_terminal_; }
  bool key_prompt() const override {
    return terminal_ && stdin_is_terminal_ && stdout_is_terminal_;
  }

  // Standard input may be a terminal that is not the controlling one (there is
  // none): its keys typed ahead are thrown away all the same.
  void restore(const Console& final_picture) override {
    if (terminal_) {
      terminal_->restore(final_picture);
    } else if (stdin_is_terminal_) {
      tcflush(STDIN_FILENO, TCIFLUSH);
    }
    // Said once the terminal is back, so that nothing draws over it.
    if (!terminal_note_.empty()) write_standard_error(terminal_note_);
    terminal_note_.clear();
  }

 private:
  bool stdin_is_terminal_ = isatty(STDIN_FILENO);
  bool stdout_is_terminal_ = isatty(STDOUT_FILENO);
  NoDisplay headless_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<KeySource> keys_;
  Display* display_ = &headless_;
  std::string terminal_note_;  // which terminfo description drew, or why none could
};

}  // namespace

void prepare_process() {
  keep_standard_streams_taken();
  install_interruptions();
}

std::unique_ptr<RunHost> make_run_host() { return std::make_unique<PosixRun>(); }

void write_standard_output(std::string_view bytes) { write_fully(STDOUT_FILENO, bytes); }
void write_standard_error(std::string_view bytes) { write_fully(STDERR_FILENO, bytes); }

}  // namespace tavrel
