// The closing steps over their outlets: files, report, key prompt, display.
#include "app/termination.hpp"

#include <string>

#include "runtime/endings/error_line.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/endings/messages.hpp"
#include "runtime/endings/report.hpp"

namespace tavrel {
namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view keys_ran_out_text = "key input ended before the conversion";

bool is_failure(const Ending& e) { return e.reason == Ending::Reason::failure; }

void write_error_line(const ClosingOutlets& outlets, std::string_view text) {
  if (outlets.write_stderr) outlets.write_stderr(error_line(text));
}

// Output buffers still go to disk here, except an old output's before its
// cut: a run that did not end normally leaves that file as it was. A write
// that fails now is the run's failure unless an earlier one is already being
// reported; each attempt closes at least the file that failed, so the loop ends.
void close_files(FileTable& files, Ending& ending) {
  const ClosingAfter outcome = ending.reason == Ending::Reason::normal_end
                                   ? ClosingAfter::completed
                                   : ClosingAfter::ended_early;
  for (int attempt = 0; attempt < 256; ++attempt) {
    try {
      files.close_all_files(outcome);
      return;
    } catch (const Ending& failed) {
      if (!is_failure(ending)) ending = failed;
    }
  }
}

// The report goes to standard output, and where a screen shows the model and
// standard output is not that screen, into the model too, so that it is seen.
void to_stdout(Session& s, const ClosingOutlets& outlets, std::string_view bytes) {
  if (outlets.stdout_in_model || outlets.report_on_screen) teletype_write(s.console, bytes);
  if (!outlets.stdout_in_model && outlets.write_stdout) outlets.write_stdout(bytes);
}

// The prompt is for the one who sees the screen: a file standard output goes
// to holds the report alone.
void to_screen(Session& s, const ClosingOutlets& outlets, std::string_view bytes) {
  if (outlets.stdout_in_model || outlets.report_on_screen) {
    teletype_write(s.console, bytes);
  } else if (outlets.write_stdout) {
    outlets.write_stdout(bytes);
  }
}

// A signal while waiting ends the program by it, as anywhere; input that is
// gone leaves the picture standing, with nothing to wait for.
void wait_for_a_key(Session& s, Ending& ending) {
  try {
    s.keys.discard_waiting();
    s.keys.wait_key();
  } catch (const Ending& how) {
    if (how.reason == Ending::Reason::signal) ending = how;
  }
}

// The key wait draws the model first.
void key_prompt(Session& s, const ClosingOutlets& outlets, Ending& ending) {
  to_screen(s, outlets, crlf);
  to_screen(s, outlets, key_prompt_text());
  wait_for_a_key(s, ending);
  to_screen(s, outlets, crlf);
}

// A console that closes with the program would take the last picture with it:
// it stays until a key, where the cursor stands (the row below the thank-you
// line, or below a report).
void hold_before_closing(Session& s, const ClosingOutlets& outlets, Ending& ending) {
  to_screen(s, outlets, outlets.close_prompt);
  wait_for_a_key(s, ending);
}

// A signal during the closing steps (a report that a full pipe held up, say)
// ends the program by it.
void take_late_signal(Ending& ending) {
  if (ending.reason == Ending::Reason::signal) return;
  if (const int signal_number = pending_interruption()) {
    ending = {Ending::Reason::signal, 0, {}, signal_number};
  }
}

}  // namespace

int terminate_run(Session& s, const Caught& end, const ClosingOutlets& outlets) {
  Ending ending = end.ending;
  close_files(s.files, ending);
  if (end.fault) {
    if (outlets.restore_display) outlets.restore_display();
    write_error_line(outlets, *end.fault);
    return 1;
  }
  bool waited = false;
  if (is_failure(ending)) {
    write_report(ending.number, ending.where,
                 [&](std::string_view piece) { to_stdout(s, outlets, piece); });
    waited = ending.number < first_startup_error && outlets.key_prompt;
    if (waited) key_prompt(s, outlets, ending);
  }
  const bool run_over = ending.reason == Ending::Reason::normal_end || is_failure(ending);
  if (!waited && run_over && outlets.hold_at_end) hold_before_closing(s, outlets, ending);
  if (outlets.restore_display) outlets.restore_display();
  take_late_signal(ending);
  if (ending.reason == Ending::Reason::keys_ran_out) write_error_line(outlets, keys_ran_out_text);
  return exit_code_for(ending);
}

}  // namespace tavrel
