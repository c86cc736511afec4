// The move-only owner of one descriptor.
#pragma once

#include <utility>

#include "runtime/posix/system_calls.hpp"

namespace tavrel {

// Owns one descriptor: moves, never copies, and closes it quietly when dropped.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now through `calls` and gives the close's errno (0 when it went well).
  int close(const SystemCalls& calls = host_system_calls());
  // Closes now, errno left as it was.
  void reset();

 private:
  int fd_ = -1;
};

}  // namespace tavrel
