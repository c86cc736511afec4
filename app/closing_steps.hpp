// How a run is closed up once its flow has ended: the files closed, the report,
// the console put back, then what is said after the run. Nothing gets past it.
#pragma once

#include <span>
#include <string_view>

#include "app/run.hpp"
#include "app/termination.hpp"

namespace tavrel {

// The exit code of the run that ended as end says. arguments are the command
// line's, which the run did not read: a note after the run says so.
int close_run(Run& state, const Caught& end, std::span<const std::string_view> arguments);

}  // namespace tavrel
