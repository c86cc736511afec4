// The memory reserve: taken at start, given back to the run's first failed allocation.
#include "app/memory_reserve.hpp"

#include <cstdlib>
#include <new>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/endings/report.hpp"
#include "runtime/host/host.hpp"

namespace tavrel {
namespace {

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

void take_memory_reserve() {
  std::set_new_handler(out_of_memory_at_start);
  reserve = std::malloc(reserve_size);
  if (!reserve) out_of_memory_at_start();
}

void hand_the_reserve_to_the_run() { std::set_new_handler(give_back_the_reserve); }

}  // namespace tavrel
