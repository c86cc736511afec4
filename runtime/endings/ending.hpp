// The one way out of a run: a failure raised where it happens with its number,
// the normal end, keys that ran out, a signal. Each travels, as an Ending, to
// the single place in main that closes up and exits.
#pragma once

#include <cstdint>

#include "runtime/endings/error_numbers.hpp"

namespace tavrel {

// Two 16-bit numbers naming the statement that raised a failure.
struct Location {
  std::uint16_t first = 0;   // which source file
  std::uint16_t second = 0;  // which line in it
};

// Where a failure is raised. The compiler's builtins, as default arguments, give
// the raising call's own file and line on every compiler the project builds with
// (some of them lack std::source_location).
struct RaisedAt {
  const char* file;
  unsigned line;
};

Location location_of(const RaisedAt& where);

// Thrown to end the run. Deliberately not a std::exception, so that no handler
// meant for library errors can swallow it on the way to main.
struct Ending {
  enum class Reason { normal_end, failure, keys_ran_out, signal };
  Reason reason = Reason::normal_end;
  ErrorNumber number = 0;  // for a failure
  Location where;          // for a failure below the start-up class
  int signal_number = 0;   // for a signal
};

[[noreturn]] void raise_error(ErrorNumber number,
                              RaisedAt where = {__builtin_FILE(), __builtin_LINE()});
[[noreturn]] void end_program();
[[noreturn]] void end_keys_ran_out();
[[noreturn]] void end_on_signal(int signal_number);

// Exit status for how a run ended: 0 only for the normal end.
int exit_code_for(const Ending& ending);

}  // namespace tavrel
