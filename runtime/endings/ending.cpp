// Raising the endings, where a failure was raised, and the exit codes.
#include "runtime/endings/ending.hpp"

#include <string_view>

#include "runtime/text/name_hash.hpp"

namespace tavrel {
namespace {

std::string_view base_name(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A stable 16-bit number for a source file: the hash of its base name, so that
// a location reads the same wherever the tree was built.
std::uint16_t file_number(std::string_view path) { return name_hash(base_name(path)); }

}  // namespace

Location location_of(const RaisedAt& where) {
  return {file_number(where.file), static_cast<std::uint16_t>(where.line)};
}

void raise_error(ErrorNumber number, RaisedAt where) {
  throw Ending{Ending::Reason::failure, number, location_of(where), 0};
}

void end_program() { throw Ending{Ending::Reason::normal_end, 0, {}, 0}; }

void end_keys_ran_out() { throw Ending{Ending::Reason::keys_ran_out, 0, {}, 0}; }

void end_on_signal(int signal_number) {
  throw Ending{Ending::Reason::signal, 0, {}, signal_number};
}

int exit_code_for(const Ending& ending) {
  switch (ending.reason) {
    case Ending::Reason::normal_end: return 0;
    case Ending::Reason::failure:
      // Exit codes are eight bits: the start-up class cannot be told apart there.
      return ending.number >= 1 && ending.number <= 255 ? ending.number : 1;
    case Ending::Reason::keys_ran_out: return 1;
    case Ending::Reason::signal: return 128 + ending.signal_number;
  }
  return 1;
}

}  // namespace tavrel
