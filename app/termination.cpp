#include "app/termination.hpp"

#include <string>

namespace tavrel {
namespace {

constexpr std::string_view crlf = "\r\n";

bool is_failure(const Ending& e) { return e.reason == Ending::Reason::failure; }

// Output buffers still go to disk here. A write that fails now is the run's
// failure unless an earlier one is already being reported; each attempt closes
// at least the file that failed, so the loop ends.
void close_files(FileTable& files, Ending& ending) {
  for (int attempt = 0; attempt < 256; ++attempt) {
    try {
      files.close_all_files();
      return;
    } catch (const Ending& failed) {
      if (!is_failure(ending)) ending = failed;
    }
  }
}

void to_stdout(Session& s, const ClosingHost& host, std::string_view bytes) {
  if (host.stdout_in_model) {
    teletype_write(s.console, bytes);
  } else if (host.write_stdout) {
    host.write_stdout(bytes);
  }
}

void key_prompt(Session& s, const ClosingHost& host) {
  to_stdout(s, host, crlf);
  to_stdout(s, host, key_prompt_text());
  try {
    s.keys.discard_waiting();
    s.keys.wait_key();
  } catch (const Ending&) {
    // Input gone or a signal while waiting: the report stands, nothing to wait for.
  }
  to_stdout(s, host, crlf);
}

}  // namespace

int terminate_run(Session& s, Ending ending, const ClosingHost& host) {
  close_files(s.files, ending);
  if (is_failure(ending)) {
    to_stdout(s, host, report_text(ending.number, ending.where));
    if (ending.number < first_startup_error && host.key_prompt) key_prompt(s, host);
  }
  if (host.restore_display) host.restore_display();
  return exit_code_for(ending);
}

}  // namespace tavrel
