// Start-up: take the run's parts from the host (its console if there is one,
// piped keys otherwise, the start folder as drive C:), run the main flow, and end
// every run in the one place that closes the files, reports and picks the exit
// code. No exception gets past main.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/main_program.hpp"
#include "app/termination.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/host_files.hpp"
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
};

int run_closing_steps(RunState& state, const RunEnd& end) {
  Session session{state.console, state.files, state.host->keys(), state.host->display()};
  ClosingOutlets outlets;
  outlets.stdout_in_model = state.host->stdout_in_model();
  outlets.key_prompt = state.host->key_prompt();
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

int run(RunState& state) {
  const RunEnd end = run_to_end([&state] {
    state.host->connect(state.console);
    Session session{state.console, state.files, state.host->keys(), state.host->display()};
    main_program(session);
  });
  try {
    return run_closing_steps(state, end);
  } catch (...) {
    return report_unclosed_run(state);
  }
}

// An option's text on standard output. A write that fails or stops short is
// the option's failure, said in one line, as other command-line tools do.
int print_option_text(std::string_view text) {
  if (write_standard_output(text)) return 0;
  write_standard_error("tavrel: standard output could not be written\n");
  return 1;
}

// The start folder, as the 8.3 names that reach each entry.
int list_names() {
  std::string listing;
  const RunEnd end = run_to_end([&listing] {
    listing = names_listing(short_names(HostFolder(".").entries()));
    end_program();
  });
  if (end.fault) {
    write_standard_error("tavrel: " + *end.fault + "\n");
    return 1;
  }
  if (end.ending.reason == Ending::Reason::normal_end) return print_option_text(listing);
  write_standard_error("tavrel: the start folder cannot be listed: " +
                       std::string(error_message(end.ending.number)) + "\n");
  return exit_code_for(end.ending);
}

int answer(Option option) {
  switch (option) {
    case Option::help: return print_option_text(help_text());
    case Option::version: return print_option_text(version_line());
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
  // An option's answer keeps the signals as the parent left them, so that a
  // signal or a closed pipe ends a blocked write as it would end any tool's.
  if (const Option option = option_of(arguments); option != Option::none) return answer(option);
  prepare_process();
  std::set_new_handler(out_of_memory_at_start);
  reserve = std::malloc(reserve_size);
  if (!reserve) out_of_memory_at_start();
  RunState state;
  std::set_new_handler(give_back_the_reserve);
  return run(state);
}
