// The closing steps over the host's outlets, and the notes said after them.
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
#include "runtime/host/host_texts.hpp"

namespace tavrel {
namespace {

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
    std::optional<std::vector<FolderEntry>> entries;
    if (!came_back(attempt([&] { entries = after.get().entries(); }))) return std::nullopt;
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
void say_after_run(Run& state, const Caught& end, std::span<const std::string_view> arguments) {
  if (end.fault || end.ending.reason == Ending::Reason::signal) return;
  DriveAfterRun drive;
  const DriveLook look = look_at(drive);
  std::string said = hint_for(end.ending, state.record, look, host_texts());
  // A console that could not be set up gave the run no keys to count.
  const bool started =
      end.ending.reason != Ending::Reason::failure || end.ending.number < first_startup_error;
  if (started) {
    said += unread_keys_note(state.host->keys().unread_keys(shown_unread_keys), state.record, look);
  }
  said += arguments_note(arguments);
  // A signal that came while the notes were made ends the program by it, and
  // they go unsaid, as after any run it ends.
  check_interruptions();
  if (!said.empty()) write_standard_error(said);
}

int run_closing_steps(Run& state, const Caught& end) {
  Session session = state.session();
  ClosingOutlets outlets;
  outlets.stdout_in_model = state.host->stdout_in_model();
  outlets.report_on_screen = state.host->report_on_screen();
  outlets.key_prompt = state.host->key_prompt();
  outlets.hold_at_end = state.host->hold_at_end();
  outlets.close_prompt = host_texts().close_prompt;
  outlets.write_stdout = write_standard_output;
  outlets.write_stderr = write_standard_error;
  outlets.restore_display = [&state] { state.host->restore(state.console); };
  return terminate_run(session, end, outlets);
}

// The closing steps failed in turn (no memory even for the report): the console
// is put back as far as it goes, and one line said.
int report_unclosed_run(Run& state) {
  try {
    state.host->restore(state.console);
  } catch (...) {
  }
  write_standard_error(said_line("the run could not be closed up"));
  return 1;
}

}  // namespace

int close_run(Run& state, const Caught& end, std::span<const std::string_view> arguments) {
  try {
    const int exit_code = run_closing_steps(state, end);
    // The run has ended and its files are closed: a note that cannot be
    // made (no memory for it) is left out, and the exit code stands.
    try {
      say_after_run(state, end, arguments);
    } catch (const std::exception&) {
    } catch (const Ending& late) {
      return exit_code_for(late);
    }
    return exit_code;
  } catch (...) {
    return report_unclosed_run(state);
  }
}

}  // namespace tavrel
