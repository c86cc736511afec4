// The host's system calls for the file layer, one line each.
#include "runtime/posix/system_calls.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace tavrel {
namespace {

class HostSystemCalls final : public SystemCalls {
 public:
  int open_beneath(int root, const std::string& path, int flags, mode_t mode,
                   LinkRoad road) const override {
    return tavrel::open_beneath(root, path, flags, mode, road);
  }
  ssize_t read(int fd, void* into, std::size_t count) const override {
    return ::read(fd, into, count);
  }
  ssize_t write(int fd, const void* bytes, std::size_t count) const override {
    return ::write(fd, bytes, count);
  }
  int fstat(int fd, struct ::stat* info) const override { return ::fstat(fd, info); }
  int ftruncate(int fd, off_t length) const override { return ::ftruncate(fd, length); }
  int lock(int fd, ::flock* lock) const override { return ::fcntl(fd, F_OFD_SETLK, lock); }
  int close(int fd) const override { return ::close(fd); }

  int usable_cpus() const override {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
  }
  void advise_sequential(int fd) const override { posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }
};

}  // namespace

const SystemCalls& host_system_calls() {
  static const HostSystemCalls calls;
  return calls;
}

}  // namespace tavrel
