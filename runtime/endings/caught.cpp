// Flows run to their end, and calls tried.
#include "runtime/endings/caught.hpp"

#include <exception>
#include <new>
#include <string_view>

#include "runtime/endings/error_numbers.hpp"

namespace tavrel {
namespace {

constexpr std::string_view unknown_fault = "an exception of unknown type";

// Memory that runs out below a flow is reported at one fixed address, so that
// the address stays the same wherever this catch is kept: the file and line it
// was first raised from, kept as they were when the code moved.
constexpr RaisedAt out_of_memory_at{"termination.cpp", 117};

}  // namespace

Caught run_to_end(const std::function<void()>& flow) {
  try {
    flow();
  } catch (const Ending& how) {
    return {how, {}};
  } catch (const std::bad_alloc&) {
    return {{Ending::Reason::failure, out_of_memory, location_of(out_of_memory_at), 0}, {}};
  } catch (const std::exception& e) {
    return {{}, e.what()};
  } catch (...) {
    return {{}, std::string(unknown_fault)};
  }
  // The flow always ends by an Ending; coming back is a fault of its own.
  return {{}, "the run ended without an ending"};
}

Caught attempt(const std::function<void()>& call) {
  return run_to_end([&call] {
    call();
    end_program();
  });
}

}  // namespace tavrel
