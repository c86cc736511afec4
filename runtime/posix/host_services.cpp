// The POSIX run's services: the controlling terminal if there is one, standard
// input as a pipe otherwise, and the standard streams kept taken so that no
// file gets their numbers.
#include "runtime/host/host.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "runtime/endings/interruptions.hpp"
#include "runtime/host/host_texts.hpp"
#include "runtime/host/wired_host.hpp"
#include "runtime/posix/keys.hpp"
#include "runtime/posix/screen.hpp"
#include "runtime/posix/write_fully.hpp"

namespace tavrel {
namespace {

// A closed standard stream would hand its number to the first file opened.
// One poll that waits for nothing tells which of the three are closed.
void keep_standard_streams_taken() {
  pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(streams, 3, 0) < 0) return;
  for (const int fd : {0, 1, 2}) {
    if (streams[fd].revents & POLLNVAL) {
      const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

// A terminal that cannot be drawn on, or that belongs to another job, leaves a
// run with piped keys headless, as if there were none.
class PosixServices final : public HostServices {
 public:
  bool stdin_is_console() const override { return stdin_is_terminal_; }
  bool stdout_is_console() const override { return stdout_is_terminal_; }

  std::unique_ptr<Screen> open_screen() override {
    return TerminalScreen::open(
        stdin_is_terminal_ ? IfCannotDraw::fail : IfCannotDraw::run_headless, &terminal_note_);
  }

  std::unique_ptr<KeyPipe> stdin_pipe() override { return tavrel::stdin_pipe(); }
  PipedText piped_text() override { return piped_text_of_locale(); }

  // Standard input may be a terminal that is not the controlling one (there is
  // none): its keys typed ahead are thrown away all the same.
  void discard_typed_ahead() override { tcflush(STDIN_FILENO, TCIFLUSH); }

  std::string take_closing_note() override { return std::exchange(terminal_note_, {}); }
  // A terminal outlives the program.
  bool console_closes_with_the_program() const override { return false; }
  void write_standard_error(std::string_view bytes) override {
    tavrel::write_standard_error(bytes);
  }

 private:
  bool stdin_is_terminal_ = isatty(STDIN_FILENO);
  bool stdout_is_terminal_ = isatty(STDOUT_FILENO);
  std::string terminal_note_;  // which terminfo description drew, or why none could
};

}  // namespace

const HostTexts& host_texts() { return posix_texts(); }

void prepare_process() {
  keep_standard_streams_taken();
  install_interruptions();
}

std::unique_ptr<Host> make_host() { return wire_host(std::make_unique<PosixServices>()); }

bool write_standard_output(std::string_view bytes) { return write_fully(STDOUT_FILENO, bytes); }
bool write_standard_error(std::string_view bytes) { return write_fully(STDERR_FILENO, bytes); }

}  // namespace tavrel
