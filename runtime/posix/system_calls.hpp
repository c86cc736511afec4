// The system calls of the file layer, behind one small interface: the host
// implements it with the real calls, and a test can wrap it to make any one of
// them fail. Each call behaves as its POSIX namesake: -1 and errno on failure.
// Nothing outside the POSIX backend sees it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/short_names.hpp"
#include "runtime/posix/beneath.hpp"

namespace tavrel {

using NameFilter = std::function<bool(std::string_view)>;
// The filter of a whole listing.
inline bool every_name(std::string_view) { return true; }

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // open of a folder to read, for the start folder.
  virtual int open_folder(const std::string& path) const = 0;
  // Opens path beneath root, links followed only while they stay inside it
  // (see beneath.hpp).
  virtual int open_beneath(int root, const std::string& path, int flags, mode_t mode,
                           LinkResolution links) const = 0;
  // fstatat: an empty name with AT_EMPTY_PATH asks about folder itself.
  virtual int stat_at(int folder, const std::string& name, struct ::stat* info,
                      int flags) const = 0;
  // Whether folder holds an entry of that name, a link counting as itself: 0
  // when it does (fstatat with AT_SYMLINK_NOFOLLOW, what it finds left out).
  virtual int find_entry(int folder, const std::string& name) const = 0;
  // Every name in folder but "." and ".." that keep keeps, with whether it is
  // a folder itself (a link is not followed: it is no folder here), read
  // through a descriptor of its own so that no shared folder offset moves. A
  // name left out costs no entry.
  virtual int list_folder(int folder, const NameFilter& keep,
                          std::vector<FolderEntry>& entries) const = 0;
  // The start of the whole listing, in small reads, until more than at_most
  // names have come or the folder's end: 0 and the whole listing in entries
  // when it ended, 1 when the folder holds more (entries then holds a part).
  virtual int list_folder_head(int folder, std::vector<FolderEntry>& entries,
                               std::size_t at_most) const = 0;
  // Clears O_NONBLOCK (fcntl F_GETFL, then F_SETFL).
  virtual int set_blocking(int fd) const = 0;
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

// The real calls.
const SystemCalls& host_system_calls();

}  // namespace tavrel
