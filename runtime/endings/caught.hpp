// Running code that may end the run, to see how it ended: main's flow, and the
// calls that the options, the hints and the looks after a run try.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/endings/ending.hpp"

namespace tavrel {

// How a run came to its end: one of the program's own endings, or an exception
// from below that is none of them (fault then holds its text).
struct Caught {
  Ending ending;
  std::optional<std::string> fault;
};

// Runs the flow to its end. An Ending is how it ended; running out of memory is
// failure 7, "Out of memory", as anywhere in the program; any other exception
// is a fault.
Caught run_to_end(const std::function<void()>& flow);

// A call that may raise, tried: how it ended, where coming back is the normal end.
Caught attempt(const std::function<void()>& call);

// Whether a tried call came back, neither raising nor throwing.
inline bool came_back(const Caught& end) {
  return !end.fault && end.ending.reason == Ending::Reason::normal_end;
}

}  // namespace tavrel
