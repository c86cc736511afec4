// For tests: run something that may end the run, and see how it ended.
#pragma once

#include <optional>

#include "runtime/endings/ending.hpp"

namespace tavrel::testing {

std::optional<Ending> ending_of(auto&& run) {
  try {
    run();
  } catch (const Ending& e) {
    return e;
  }
  return std::nullopt;
}

// The failure's number, or 0 when nothing was raised.
ErrorNumber failure_number(auto&& run) {
  const auto ended = ending_of(run);
  return ended ? ended->number : ErrorNumber{0};
}

}  // namespace tavrel::testing
