// The move-only owner of one descriptor.
#include "runtime/posix/handle.hpp"

#include <cerrno>

namespace tavrel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int UniqueFd::close(const SystemCalls& calls) {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return 0;
  // Linux releases the descriptor even when close reports EINTR: never retry it.
  if (calls.close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void UniqueFd::reset() {
  const int saved_errno = errno;
  close();
  errno = saved_errno;
}

}  // namespace tavrel
