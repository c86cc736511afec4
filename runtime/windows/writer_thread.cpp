// Starting an output's writer thread.
#include <functional>
#include <thread>
#include <utility>

#include "runtime/host/host_files.hpp"

namespace tavrel {

// Control events come on a thread of Windows' own, so a writer thread needs
// nothing held back from it.
std::thread start_writer_thread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace tavrel
