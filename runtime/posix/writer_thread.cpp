// Starting an output's writer thread, and whether one pays.
#include <pthread.h>
#include <signal.h>

#include "runtime/host_files.hpp"

namespace tavrel {
namespace {

// The signals the main thread waits for or reacts to. A thread inherits the
// mask of the one that creates it, so they are blocked around the creation.
class ProgramSignalsBlocked {
 public:
  ProgramSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&set, signal);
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
