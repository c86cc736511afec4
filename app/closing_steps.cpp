// The closing steps: over their outlets (files, report, key prompt, display),
// then over the host, with the notes said after the run.
#include "app/closing_steps.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/hints.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/endings/messages.hpp"
#include "runtime/endings/report.hpp"
#include "runtime/host/host_texts.hpp"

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

// Drive C: as the backend gives it, opened again after the run only when a
// hint looks at it: most runs end without one.
class DriveAfterRun {
 public:
  const HostFolder& get() {
    if (!folder_) folder_.emplace(".");
    return *folder_;
  }

 private:
  std::optional<HostFolder> folder_;
};

// What the hints look at: only the start folder's listing, names tried for
// reading and the host spelling of folders on the way.
DriveLook look_at(DriveAfterRun& after) {
  DriveLook look;
  look.current = [&after] { return after.get().current_folders(); };
  look.start_entries = [&after]() -> std::optional<std::vector<FolderEntry>> {
    std::optional<std::vector<FolderEntry>> entries;  // set only when the listing comes back
    attempt([&] { entries = after.get().entries(); });
    return entries;
  };
  look.probe = [&after](std::string_view full_name) -> ErrorNumber {
    const Caught end = attempt([&] { after.get().open(full_name, FileMode::sequential_input); });
    return end.fault ? ErrorNumber{0} : end.ending.number;
  };
  look.length = [&after](std::string_view full_name) -> std::optional<std::int64_t> {
    std::optional<std::int64_t> length;
    attempt([&] {
      const HostFolder& drive = after.get();
      const HostFile file = drive.open(full_name, FileMode::sequential_input);
      const LengthResult got = length_of(drive, file.fd);
      if (got.error == 0) length = got.bytes;
    });
    return length;
  };
  look.host_path = [&after](std::string_view full_name) -> std::optional<std::string> {
    std::optional<std::string> path;
    attempt([&] { path = after.get().host_path(full_name); });
    return path;
  };
  return look;
}

// After the console is back: what the user can mend, the keys never read, and
// the arguments that were not. A run ended by a signal says nothing more.
void say_after_run(Run& run, const Caught& end, std::span<const std::string_view> arguments) {
  if (end.fault || end.ending.reason == Ending::Reason::signal) return;
  DriveAfterRun drive;
  const DriveLook look = look_at(drive);
  std::string said = hint_for(end.ending, run.record, look, host_texts());
  // A console that could not be set up gave the run no keys to count.
  const bool started =
      end.ending.reason != Ending::Reason::failure || end.ending.number < first_startup_error;
  if (started) {
    said += unread_keys_note(run.host->keys().unread_keys(shown_unread_keys), run.record, look);
  }
  said += arguments_note(arguments, host_texts());
  // A signal that came while the notes were made ends the program by it, and
  // they go unsaid, as after any run it ends.
  check_interruptions();
  if (!said.empty()) write_standard_error(said);
}

int run_closing_steps(Run& run, const Caught& end) {
  Session session = run.session();
  ClosingOutlets outlets;
  outlets.stdout_in_model = run.host->stdout_in_model();
  outlets.report_on_screen = run.host->report_on_screen();
  outlets.key_prompt = run.host->key_prompt();
  outlets.hold_at_end = run.host->hold_at_end();
  outlets.close_prompt = host_texts().close_prompt;
  outlets.write_stdout = write_standard_output;
  outlets.write_stderr = write_standard_error;
  outlets.restore_display = [&run] { run.host->restore(run.console); };
  return terminate_run(session, end, outlets);
}

// The closing steps failed in turn (no memory even for the report): the console
// is put back as far as it goes, and one line said.
int report_unclosed_run(Run& run) {
  try {
    run.host->restore(run.console);
  } catch (...) {
  }
  write_standard_error(said_line("the run could not be closed up"));
  return 1;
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

int close_run(Run& run, const Caught& end, std::span<const std::string_view> arguments) {
  try {
    const int exit_code = run_closing_steps(run, end);
    // The run has ended and its files are closed: a note that cannot be
    // made (no memory for it) is left out, and the exit code stands.
    try {
      say_after_run(run, end, arguments);
    } catch (const std::exception&) {
    } catch (const Ending& late) {
      return exit_code_for(late);
    }
    return exit_code;
  } catch (...) {
    return report_unclosed_run(run);
  }
}

}  // namespace tavrel
