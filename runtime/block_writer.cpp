// One output's block writes. Overlapped, the file table fills one buffer while
// the writer thread writes the other, and the hand-off is one word under a mutex
// that each side sleeps on with a condition variable, which goes to sleep at
// once: at 1 MiB blocks a wake-up costs a few microseconds against the quarter
// millisecond a block takes to write, so a spin before the sleep (as the
// standard library's atomic wait does, with sched_yield) only takes the core
// from the other side.
#include "runtime/block_writer.hpp"

#include <utility>

namespace tavrel {

BlockWriter::BlockWriter(const SystemCalls& calls, const HostHandle& fd, bool cut_first,
                         bool overlapped)
    : calls_(calls), fd_(fd), cut_pending_(cut_first) {
  if (overlapped) thread_.emplace(start_writer_thread([this] { run(); }));
}

BlockWriter::~BlockWriter() {
  if (!thread_) return;
  wait_idle();
  change_to(stopping);
  thread_->join();
}

HostError BlockWriter::hand_over(std::span<const std::uint8_t> block) {
  if (HostError failure = wait_idle()) return failure;
  if (!thread_) return failure_ = write_block(block);
  block_ = block;
  change_to(holding);
  return 0;
}

HostError BlockWriter::wait_idle() {
  if (thread_) await_change(holding);
  return failure_;
}

// The phase once it is no longer `from`, or at once when it is not.
BlockWriter::Phase BlockWriter::await_change(Phase from) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, from] { return phase_ != from; });
  return phase_;
}

// Only one side ever waits at a time, for the other's change.
void BlockWriter::change_to(Phase to) {
  {
    const std::lock_guard lock(mutex_);
    phase_ = to;
  }
  changed_.notify_one();
}

// The destructor asks to stop only once the thread is idle, so a block handed
// over is always written: the caller went on as if it were on disk.
void BlockWriter::run() {
  while (await_change(idle) == holding) {
    if (failure_ == 0) failure_ = write_block(block_);
    change_to(idle);
  }
}

HostError BlockWriter::write_block(std::span<const std::uint8_t> block) {
  if (cut_pending_) {
    if (HostError error = cut_to_zero(calls_, fd_)) return error;
    cut_pending_ = false;
  }
  return write_all(calls_, fd_, block);
}

}  // namespace tavrel
