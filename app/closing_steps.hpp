// The closing steps every run takes once its flow has ended: the files closed,
// the report, the key prompt, the display put back; then, over the host's own
// outlets, what is said after the run. Nothing gets past them.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "app/run.hpp"
#include "app/session.hpp"
#include "runtime/endings/caught.hpp"
#include "runtime/endings/ending.hpp"

namespace tavrel {

// Where the closing steps put what they say, and how they put the display back.
struct ClosingOutlets {
  // Standard output is the terminal the model is shown on: the report goes into
  // the model, where the user sees it below the cursor's row.
  bool stdout_in_model = false;
  // A screen shows the model: a report written elsewhere goes into it as well.
  bool report_on_screen = false;
  // The user types on the screen that shows the model: a failure waits for a key there.
  bool key_prompt = false;
  // The console closes with the program: the end waits for a key, with
  // close_prompt said, unless a failure's key prompt already waited.
  bool hold_at_end = false;
  std::string_view close_prompt;
  std::function<void(std::string_view)> write_stdout;
  std::function<void(std::string_view)> write_stderr;
  std::function<void()> restore_display;
};

// Returns the exit code. Keys that ran out, and a fault, end with 1 and one line
// on standard error, said after the display is put back.
int terminate_run(Session& session, const Caught& end, const ClosingOutlets& outlets);
inline int terminate_run(Session& session, const Ending& ending, const ClosingOutlets& outlets) {
  return terminate_run(session, Caught{ending, std::nullopt}, outlets);
}

// The exit code of the run that ended as end says. arguments are the command
// line's, which the run did not read: a note after the run says so.
int close_run(Run& run, const Caught& end, std::span<const std::string_view> arguments);

}  // namespace tavrel
