// The closing steps every run goes through, after the normal end or a failure:
// files closed, the report, the key prompt, the display put back.
#pragma once

#include <functional>
#include <string_view>

#include "app/session.hpp"
#include "runtime/fatal.hpp"

namespace tavrel {

struct ClosingHost {
  // Standard output is the terminal the model is shown on: the report goes into
  // the model, where the user sees it below the cursor's row.
  bool stdout_in_model = false;
  // Standard input and output are both terminals: a failure waits for a key.
  bool key_prompt = false;
  std::function<void(std::string_view)> write_stdout;
  std::function<void()> restore_display;
};

// Returns the exit code.
int terminate_run(Session& session, Ending ending, const ClosingHost& host);

}  // namespace tavrel
