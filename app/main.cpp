// Start-up: an option is answered instead of a run; otherwise the run's
// console, keys and files are taken from the host (its console if there is
// one, piped keys otherwise, the start folder as drive C:), the main flow runs,
// and every run ends in the closing steps, which close the files, report and
// pick the exit code. No exception gets past main.
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/closing_steps.hpp"
#include "app/main_program.hpp"
#include "app/memory_reserve.hpp"
#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "runtime/host/host.hpp"
#include "runtime/host/host_texts.hpp"

int main(int argc, char** argv) {
  using namespace tavrel;
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  // An option's answer keeps the signals as the parent left them, so that a
  // signal or a closed pipe ends a blocked write as it would end any tool's.
  if (const Option option = option_of(arguments, host_texts().help_switch); option != Option::none)
    return answer(option);
  prepare_process();
  take_memory_reserve();
  Run run;
  hand_the_reserve_to_the_run();
  const Caught end = run_to_end([&run] {
    run.host->connect(run.console);
    Session session = run.session();
    main_program(session, run.record);
  });
  return close_run(run, end, arguments);
}
