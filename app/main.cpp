// Start-up: wire the run to the host (the terminal if there is one, piped keys
// otherwise, the start folder as drive C:), run the main flow, and end every run
// in the one place that closes up, reports and picks the exit code.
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

}  // namespace

int main() {
  using namespace tavrel;
  std::signal(SIGPIPE, SIG_IGN);
  keep_standard_streams_taken();
  install_signal_handlers();

  const bool stdin_is_terminal = isatty(STDIN_FILENO);
  const bool stdout_is_terminal = isatty(STDOUT_FILENO);

  Console console;
  FileTable files(".");
  NoDisplay headless;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<KeySource> keys;
  Display* display = &headless;

  Ending ending;
  try {
    terminal = Terminal::open();
    if (terminal) display = terminal.get();
    if (terminal && stdin_is_terminal) {
      keys = terminal->keys(console);
    } else {
      keys = stdin_keys([&] { display->show(console); });
    }
    Session session{console, files, *keys, *display};
    main_program(session);
  } catch (const Ending& how) {
    ending = how;
  }

  // Only a terminal that could not be set up leaves no key source; its report
  // is of the start-up class and waits for no key.
  if (!keys) keys = stdin_keys([] {});
  Session session{console, files, *keys, *display};
  ClosingHost host;
  host.stdout_in_model = terminal && stdout_is_terminal;
  host.key_prompt = terminal && stdin_is_terminal && stdout_is_terminal;
  host.write_stdout = [](std::string_view bytes) { write_all(STDOUT_FILENO, bytes); };
  host.restore_display = [&] {
    if (terminal) terminal->restore(console);
  };
  return terminate_run(session, ending, host);
}
