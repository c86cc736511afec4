// How one output's full blocks reach the disk: in line, on the converting
// thread, or from a writer thread of their own while the next block fills.
// Nothing here raises; a failure is kept as the host gave it for the file table to
// raise from the main thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "runtime/host/host_files.hpp"

namespace tavrel {

class BlockWriter {
 public:
  // With `cut_first`, the first block cuts the old file to zero before its
  // bytes go out; a file just created needs none, and on ext4 a cut of a new
  // file makes its close wait for all of its data to reach the disk.
  // With `overlapped`, starts the thread with the program's signals blocked in
  // it, so that they keep reaching the main thread's loops; throws
  // std::system_error when no thread can be had. The descriptor must stay where
  // it is and open for as long as this writer lives.
  BlockWriter(const HostFolder& drive, const HostHandle& fd, bool cut_first, bool overlapped);
  // Finishes the blocks it was handed, if any, writes nothing else, then stops.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Whether a block handed over is still being written after hand_over returns,
  // so that the caller must fill another buffer meanwhile.
  bool overlapped() const { return thread_.has_value(); }

  // Overlapped, up to this many blocks are handed over and not yet on disk, so
  // that the thread finds the next block waiting when it is done with one.
  static constexpr std::size_t in_flight = 2;

  // Waits until fewer than in_flight blocks handed over before are still to be
  // written, then takes this one: in line it is written before this returns,
  // overlapped its bytes must stay put until in_flight more hand-offs or a
  // wait. The first block, even an empty one, makes the cut. Gives the host error of
  // an earlier failed write instead (in line: of this one), and then takes
  // nothing.
  HostError hand_over(std::span<const std::uint8_t> block);
  // Waits until every block handed over is on disk; the host error of a failed
  // write, or 0.
  HostError wait_idle();

 private:
  void run();
  HostError write_block(std::span<const std::uint8_t> block);

  const HostFolder& drive_;
  const HostHandle& fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the blocks handed over and not yet written, oldest first, and
  // whether the thread is to stop once they are. The queue is published with
  // the blocks in it; the thread takes the oldest out only once it is written.
  std::array<std::span<const std::uint8_t>, in_flight> queue_{};
  std::size_t queued_ = 0;
  bool stopping_ = false;
  HostError failure_ = 0;  // the failure of the first failed write; nothing is written after it
  bool cut_pending_;       // the writing side's own
  std::optional<std::thread> thread_;  // last, so that it starts with everything above in place
};

}  // namespace tavrel
