// One writer thread per output, double-buffered by its caller: the file table
// fills one buffer while this thread writes the other. The hand-off is one
// atomic word. Each side spins briefly before it sleeps on it, because on a
// virtual machine a sleep and the wake-up from the other core cost about as
// much as writing the 64 KiB block (measured: 0.55 s a GiB with a mutex and
// condition variables, about 0.46 s like this).
#include "runtime/block_writer.hpp"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace tavrel {
namespace {

// About the time a block takes to write; a longer spin only burns the core.
constexpr int spins_before_sleep = 500;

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

// Tells the core that this is a wait, so that it lends the time to its sibling.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

template <class Body>
std::thread start_with_signals_blocked(Body body) {
  ProgramSignalsBlocked blocked;
  return std::thread(std::move(body));
}

}  // namespace

BlockWriter::BlockWriter(const UniqueFd& fd)
    : fd_(fd), thread_(start_with_signals_blocked([this] { run(); })) {}

BlockWriter::~BlockWriter() {
  wait_idle();
  phase_.store(stopping, std::memory_order_release);
  phase_.notify_one();
  thread_.join();
}

int BlockWriter::hand_over(std::span<const std::uint8_t> block) {
  if (int failure = wait_idle()) return failure;
  block_ = block;
  phase_.store(holding, std::memory_order_release);
  phase_.notify_one();
  return 0;
}

int BlockWriter::wait_idle() {
  await_change(holding);
  return failure_;
}

// The phase once it is no longer `from`, or at once when it is not.
BlockWriter::Phase BlockWriter::await_change(Phase from) {
  for (int spin = 0; spin < spins_before_sleep; ++spin) {
    const int now = phase_.load(std::memory_order_acquire);
    if (now != from) return static_cast<Phase>(now);
    relax();
  }
  int now = from;
  while ((now = phase_.load(std::memory_order_acquire)) == from) {
    phase_.wait(from, std::memory_order_acquire);
  }
  return static_cast<Phase>(now);
}

// The destructor asks to stop only once the thread is idle, so a block handed
// over is always written: the caller went on as if it were on disk.
void BlockWriter::run() {
  while (await_change(idle) == holding) {
    if (failure_ == 0) failure_ = write_block(block_);
    phase_.store(idle, std::memory_order_release);
    phase_.notify_one();
  }
}

int BlockWriter::write_block(std::span<const std::uint8_t> block) {
  if (cut_pending_) {
    if (int error = cut_to_zero(fd_)) return error;
    cut_pending_ = false;
  }
  return write_all(fd_, block);
}

}  // namespace tavrel
