// One output's block writes. Overlapped, the file table fills one buffer while
// the writer thread writes the other, and the hand-off is one atomic word that
// each side sleeps on (a futex): at 1 MiB blocks a wake-up costs a few
// microseconds against the quarter millisecond a block takes to write, so a
// spin before the sleep would only take the core from the other side.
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
  phase_.store(stopping, std::memory_order_release);
  phase_.notify_one();
  thread_->join();
}

HostError BlockWriter::hand_over(std::span<const std::uint8_t> block) {
  if (HostError failure = wait_idle()) return failure;
  if (!thread_) return failure_ = write_block(block);
  block_ = block;
  phase_.store(holding, std::memory_order_release);
  phase_.notify_one();
  return 0;
}

HostError BlockWriter::wait_idle() {
  if (thread_) await_change(holding);
  return failure_;
}

// The phase once it is no longer `from`, or at once when it is not.
BlockWriter::Phase BlockWriter::await_change(Phase from) {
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

HostError BlockWriter::write_block(std::span<const std::uint8_t> block) {
  if (cut_pending_) {
    if (HostError error = cut_to_zero(calls_, fd_)) return error;
    cut_pending_ = false;
  }
  return write_all(calls_, fd_, block);
}

}  // namespace tavrel
