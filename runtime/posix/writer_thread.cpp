// Starting an output's writer thread, and whether one pays.
#include <pthread.h>
#include <signal.h>

#include "runtime/host/host_files.hpp"
#include "runtime/posix/interruptions.hpp"

namespace tavrel {
namespace {

// A thread inherits the mask of the one that creates it, so the program's
// signals are blocked around the creation.
class ProgramSignalsBlocked {
 public:
  ProgramSignalsBlocked() {
    const sigset_t set = program_signals();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~ProgramSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  ProgramSignalsBlocked(const ProgramSignalsBlocked&) = delete;
  ProgramSignalsBlocked& operator=(const ProgramSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

// On one CPU a second thread only takes turns with the conversion
// (bench/RESULTS.md).
bool writer_thread_can_overlap(const HostFolder& drive) { return drive.calls().usable_cpus() > 1; }

std::thread start_writer_thread(std::function<void()> body) {
  ProgramSignalsBlocked blocked;
  return std::thread(std::move(body));
}

}  // namespace tavrel
