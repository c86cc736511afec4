// One output's block writes. Overlapped, the file table fills one buffer while
// the writer thread writes the others, and the hand-off is a queue of two blocks
// under a mutex that each side sleeps on with a condition variable, which goes
// to sleep at once (the standard library's atomic wait spins with sched_yield
// first, taking the core from the other side). With two blocks in flight the
// thread finds the next one waiting when it is done with one, instead of
// waiting for the main thread to wake up and hand it over: that took a fifth
// off a 1 GiB run on ext4 (see bench/RESULTS.md).
#include "runtime/files/block_writer.hpp"

#include <algorithm>
#include <utility>

namespace tavrel {

BlockWriter::BlockWriter(const HostFolder& drive, const HostHandle& fd, bool cut_first,
                         bool overlapped)
    : drive_(drive), fd_(fd), cut_pending_(cut_first) {
  if (overlapped) thread_.emplace(start_writer_thread([this] { run(); }));
}

BlockWriter::~BlockWriter() {
  if (!thread_) return;
  wait_idle();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_->join();
}

HostError BlockWriter::hand_over(std::span<const std::uint8_t> block) {
  if (!thread_) {
    if (failure_ == 0) failure_ = write_block(block);
    return failure_;
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < in_flight || failure_ != 0; });
    if (failure_ != 0) return failure_;
    queue_[queued_++] = block;
  }
  // At most one side waits at a time, for the other.
  changed_.notify_one();
  return 0;
}

HostError BlockWriter::wait_idle() {
  std::unique_lock lock(mutex_);
  if (thread_) changed_.wait(lock, [this] { return queued_ == 0; });
  return failure_;
}

// The destructor asks to stop only once the queue is empty, so a block handed
// over is always written: the caller went on as if it were on disk.
void BlockWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
    if (queued_ == 0) return;
    const auto block = queue_[0];
    const bool write = failure_ == 0;
    lock.unlock();
    const HostError error = write ? write_block(block) : 0;
    lock.lock();
    if (failure_ == 0) failure_ = error;
    std::shift_left(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queued_), 1);
    --queued_;
    changed_.notify_one();
  }
}

HostError BlockWriter::write_block(std::span<const std::uint8_t> block) {
  if (cut_pending_) {
    if (HostError error = cut_to_zero(drive_, fd_)) return error;
    cut_pending_ = false;
  }
  return write_all(drive_, fd_, block);
}

}  // namespace tavrel
