// The writer thread of one output file: full blocks go to disk behind the
// conversion, so that the next block is converted while the last one is being
// written. Nothing here raises; a failure is kept as its errno for the file
// table to raise from the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <thread>

#include "runtime/host_folder.hpp"

namespace tavrel {

class BlockWriter {
 public:
  // Starts the thread with the program's signals blocked in it, so that they
  // keep reaching the main thread's loops. The descriptor must stay where it is
  // and open for as long as this writer lives. Throws std::system_error when no
  // thread can be had.
  explicit BlockWriter(const UniqueFd& fd);
  // Finishes the block it was handed, if any, writes nothing else, then stops.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Waits until the block handed over before is on disk, then takes this one,
  // whose bytes must stay put until the next hand-off or wait. The first block,
  // even an empty one, cuts an old file to zero before its bytes go out. Gives
  // the errno of an earlier failed write instead, and then takes nothing.
  int hand_over(std::span<const std::uint8_t> block);
  // Waits until every block handed over is on disk; the errno of a failed
  // write, or 0.
  int wait_idle();

 private:
  // Who holds the block: the caller fills while idle, the thread writes while
  // holding. Only the caller leaves idle, only the thread leaves holding.
  enum Phase : int { idle, holding, stopping };

  Phase await_change(Phase from);
  void run();
  int write_block(std::span<const std::uint8_t> block);

  const UniqueFd& fd_;
  std::atomic<int> phase_{idle};
  // Both are published by the store to phase_ that passes the block on.
  std::span<const std::uint8_t> block_;
  int failure_ = 0;          // the errno of the first failed write; nothing is written after it
  bool cut_pending_ = true;  // the thread's own
  std::thread thread_;       // last, so that it starts with everything above in place
};

}  // namespace tavrel
