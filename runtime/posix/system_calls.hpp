// The system calls of the file layer, behind one small interface: the host
// implements it with the real calls, and a test can wrap it to make any one of
// them fail. Each call behaves as its POSIX namesake: -1 and errno on failure.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "runtime/files.hpp"
#include "runtime/posix/beneath.hpp"

namespace tavrel {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // Opens path beneath root, links followed only while they stay inside it
  // (see beneath.hpp).
  virtual int open_beneath(int root, const std::string& path, int flags, mode_t mode,
                           LinkRoad road) const = 0;
  virtual ssize_t read(int fd, void* into, std::size_t count) const = 0;
  virtual ssize_t write(int fd, const void* bytes, std::size_t count) const = 0;
  virtual int fstat(int fd, struct ::stat* info) const = 0;
  virtual int ftruncate(int fd, off_t length) const = 0;
  // fcntl with F_OFD_SETLK.
  virtual int lock(int fd, ::flock* lock) const = 0;
  virtual int close(int fd) const = 0;

  // Hints, never failures: what the call gives back is only a choice of speed.
  // The number of CPUs this process may run on.
  virtual int usable_cpus() const = 0;
  // Tells the host that fd will be read once from start to end.
  virtual void advise_sequential(int fd) const = 0;
};

// The real calls are host_system_calls(), declared beside the file table that
// takes them by default.

}  // namespace tavrel
