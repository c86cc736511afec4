// Start-up: take the run's parts from the host (its console if there is one,
// piped keys otherwise, the start folder as drive C:), run the main flow, and end
// every run in the one place that closes the files, reports and picks the exit
// code. No exception gets past main.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/hints.hpp"
#include "app/main_program.hpp"
#include "app/termination.hpp"
#include "runtime/ending.hpp"
#include "runtime/error_numbers.hpp"
#include "runtime/files.hpp"
#include "runtime/host_files.hpp"
#include "runtime/host_texts.hpp"
#include "runtime/messages.hpp"
#include "runtime/report.hpp"
#include "runtime/run_host.hpp"
#include "runtime/short_names.hpp"

namespace {

using namespace tavrel;

// What one run is made of: the model, the files, and the host's console and
// keys, as far as start-up gets.
struct RunState {
  Console console;
  FileTable files{HostFolder(".")};
  std::unique_ptr<RunHost> host = make_run_host();
  RunRecord record;
};

// What the hints look at: drive C: as the backend gives it, opened again
// after the run, only to list the start folder and to try names for reading.
DriveLook look_at(const HostFolder& drive) {
  DriveLook look;
  look.current = drive.current_folders();
  look.start_entries = [&drive]() -> std::optional<std::vector<FolderEntry>> {
    std::optional<std::vector<FolderEntry>> entries;
    const RunEnd end = run_to_end([&] {
      entries = drive.entries();
      end_program();
    });
    if (end.fault || end.ending.reason != Ending::Reason::normal_end) return std::nullopt;
    return entries;
  };
  look.probe = [&drive](std::string_view full_name) -> ErrorNumber {
    const RunEnd end = run_to_end([&] {
      drive.open(full_name, FileMode::sequential_input);
      end_program();
    });
    return end.fault ? ErrorNumber{0} : end.ending.number;
  };
  look.length = [&drive](std::string_view full_name) -> std::optional<std::int64_t> {
    std::optional<std::int64_t> length;
    run_to_end([&] {
      const HostFile file = drive.open(full_name, FileMode::sequential_input);
      const LengthResult got = length_of(drive, file.fd);
      if (got.error == 0) length = got.bytes;
      end_program();
    });
    return length;
  };
  return look;
}

// After the console is back: what the user can mend, the keys never read, and
// the arguments that were not. A run ended by a signal says nothing more.
void say_after_run(RunState& state, const RunEnd& end,
                   std::span<const std::string_view> arguments) {
  if (end.fault || end.ending.reason == Ending::Reason::signal) return;
  const HostFolder drive(".");
  const DriveLook look = look_at(drive);
  std::string said = hint_for(end.ending, state.record, look);
  // A console that could not be set up gave the run no keys to count.
  const bool started =
      end.ending.reason != Ending::Reason::failure || end.ending.number < first_startup_error;
  if (started) {
    said += unread_keys_note(state.host->keys().unread_keys(shown_unread_keys), state.record, look);
  }
  said += arguments_note(arguments);
  if (!said.empty()) write_standard_error(said);
}

int run_closing_steps(RunState& state, const RunEnd& end) {
  Session session{state.console, state.files, state.host->keys(), state.host->display()};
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
int report_unclosed_run(RunState& state) {
  try {
    state.host->restore(state.console);
  } catch (...) {
  }
  write_standard_error("tavrel: the run could not be closed up\n");
  return 1;
}

int run(RunState& state, std::span<const std::string_view> arguments) {
  const RunEnd end = run_to_end([&state] {
    state.host->connect(state.console);
    Session session{state.console, state.files, state.host->keys(), state.host->display()};
    main_program(session, state.record);
  });
  try {
    const int exit_code = run_closing_steps(state, end);
    // The run has ended and its files are closed: a note that cannot be
    // made (no memory for it) is left out, and the exit code stands.
    try {
      say_after_run(state, end, arguments);
    } catch (const std::exception&) {
    }
    return exit_code;
  } catch (...) {
    return report_unclosed_run(state);
  }
}

// The start folder, as the 8.3 names that reach each entry.
int list_names() {
  // Only the order of names, so that the listing reads as ls would show it.
  std::setlocale(LC_COLLATE, "");
  const RunEnd end = run_to_end([] {
    const auto entries = HostFolder(".").entries();
    write_standard_output(names_listing(short_names(entries)));
    end_program();
  });
  if (end.fault) {
    write_standard_error("tavrel: " + *end.fault + "\n");
    return 1;
  }
  if (end.ending.reason == Ending::Reason::normal_end) return 0;
  write_standard_error("tavrel: the start folder cannot be listed: " +
                       std::string(error_message(end.ending.number)) + "\n");
  return exit_code_for(end.ending);
}

int answer(Option option) {
  switch (option) {
    case Option::help: write_standard_output(help_text()); return 0;
    case Option::version: write_standard_output(version_line()); return 0;
    case Option::names: return list_names();
    case Option::none: break;
  }
  return 0;
}

// Not even the memory a run starts with could be had: the start-up failure of
// that name, said without allocating, from the allocation itself.
[[noreturn]] void out_of_memory_at_start() {
  const Ending ending{Ending::Reason::failure, startup_out_of_memory, {}, 0};
  write_report(ending.number, ending.where, write_standard_output);
  std::_Exit(exit_code_for(ending));
}

// Throwing takes memory too, and the run-time's own reserve for exceptions may
// have been missing from the start. So the first allocation that fails during
// the run gives back a reserve of the program's own and is tried again; the
// next throws, and its exception finds room.
constexpr std::size_t reserve_size = 64 << 10;
void* reserve = nullptr;

void give_back_the_reserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  if (const Option option = option_of(arguments, host_texts().help_switch); option != Option::none)
    return answer(option);
  prepare_process();
  std::set_new_handler(out_of_memory_at_start);
  reserve = std::malloc(reserve_size);
  if (!reserve) out_of_memory_at_start();
  RunState state;
  std::set_new_handler(give_back_the_reserve);
  return run(state, arguments);
}
