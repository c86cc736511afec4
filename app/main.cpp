// Start-up: wire the run to the host (the terminal if there is one, piped keys
// otherwise, the start folder as drive C:), run the main flow, and end every run
// in the one place that closes up, reports and picks the exit code. No exception
// gets past main.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string_view>

#include "app/main_program.hpp"
#include "app/termination.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/host_keys.hpp"
#include "runtime/signals.hpp"
#include "runtime/terminal.hpp"

namespace {

using namespace tavrel;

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

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or broken standard output loses the report, not the exit code
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What one run is wired to: the model, the files, and where keys come from and
// the model is shown, as far as start-up gets.
struct Wiring {
  bool stdin_is_terminal = isatty(STDIN_FILENO);
  bool stdout_is_terminal = isatty(STDOUT_FILENO);
  Console console;
  FileTable files{"."};
  NoDisplay headless;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<KeySource> keys;
  Display* display = &headless;
};

// Piped keys need no screen: a terminal that cannot be drawn on leaves them
// headless, as if there were none.
void connect(Wiring& w) {
  w.terminal = Terminal::open(w.stdin_is_terminal ? IfUnusable::fail : IfUnusable::run_headless);
  if (w.terminal) w.display = w.terminal.get();
  if (w.terminal && w.stdin_is_terminal) {
    w.keys = w.terminal->keys(w.console);
  } else {
    w.keys = stdin_keys([&w] { w.display->show(w.console); }, piped_text_of_locale());
  }
}

int close_up(Wiring& w, const RunEnd& end) {
  // Only a terminal that could not be set up leaves no key source; its report
  // is of the start-up class and waits for no key.
  if (!w.keys) w.keys = stdin_keys([] {}, PipedText::bytes);
  Session session{w.console, w.files, *w.keys, *w.display};
  ClosingHost host;
  host.stdout_in_model = w.terminal && w.stdout_is_terminal;
  host.key_prompt = w.terminal && w.stdin_is_terminal && w.stdout_is_terminal;
  host.write_stdout = [](std::string_view bytes) { write_all(STDOUT_FILENO, bytes); };
  host.write_stderr = [](std::string_view bytes) { write_all(STDERR_FILENO, bytes); };
  host.restore_display = [&w] {
    if (w.terminal) w.terminal->restore(w.console);
  };
  return terminate_run(session, end, host);
}

// Closing up failed in turn (no memory even for the report): the terminal is
// put back as far as it goes, and one line said.
int last_resort(Wiring& w) {
  try {
    if (w.terminal) w.terminal->restore(w.console);
  } catch (...) {
  }
  write_all(STDERR_FILENO, "tavrel: the run could not be closed up\n");
  return 1;
}

int run(Wiring& w) {
  const RunEnd end = run_to_end([&w] {
    connect(w);
    Session session{w.console, w.files, *w.keys, *w.display};
    main_program(session);
  });
  try {
    return close_up(w, end);
  } catch (...) {
    return last_resort(w);
  }
}

}  // namespace

int main() {
  keep_standard_streams_taken();
  install_signal_handlers();
  try {
    Wiring wiring;
    return run(wiring);
  } catch (...) {
    // Not even the memory a run starts with could be had.
    write_all(STDERR_FILENO, "tavrel: out of memory at start-up\n");
    return 1;
  }
}
