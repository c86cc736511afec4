// The POSIX side of the host files: descriptors, what identifies a file, and
// drive C: as a host folder, held open so that every lookup goes beneath it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files.hpp"
#include "runtime/full_name.hpp"
#include "runtime/posix/beneath.hpp"
#include "runtime/posix/system_calls.hpp"
#include "runtime/short_names.hpp"

namespace tavrel {

// A failure as the host gives it: an errno.
using HostError = int;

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
  // Closes now and gives the close's errno (0 when it went well).
  int close();
  void reset();
  // Hands the descriptor over to a new owner outside this class.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

using HostHandle = UniqueFd;

// Which host file a descriptor reaches, whatever names led there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A regular file just opened for blocking reads or writes, not yet locked.
struct HostFile {
  UniqueFd fd;
  FileIdentity identity;
  bool read_only = false;  // no write bit in its mode
  bool created = false;    // did not exist before this open
};

// Drive C: as a host folder, held open so that every lookup goes beneath it.
class HostFolder {
 public:
  // Never fails: a folder that cannot be opened makes every open on C: fail as
  // a drive whose current folder cannot be read. Tests ask for the walk to see
  // the road that kernels without openat2 take.
  explicit HostFolder(const std::string& path, LinkRoad road = LinkRoad::kernel,
                      const SystemCalls& calls = host_system_calls());
  // What the file table asks for: the kernel's road.
  HostFolder(const std::string& path, const SystemCalls& calls)
      : HostFolder(path, LinkRoad::kernel, calls) {}

  // Finds the full name's file component by component, ignoring the case of a
  // to z, each byte above 7Fh as the UTF-8 of its code page 437 character, and
  // opens it. For output a missing file is created under the full name's
  // spelling. A symbolic link is followed while it stays beneath the folder;
  // one that leads out is refused (75). Anything but a regular file is refused,
  // without ever blocking on it; every failure is raised.
  HostFile open(std::string_view full_name, FileMode mode) const;
  // The folder's own entries, for the list of the 8.3 names that reach them.
  std::vector<FolderEntry> entries() const;
  // The folder is the only drive, C:, and its root the current folder.
  CurrentFolders current_folders() const { return {}; }

 private:
  UniqueFd root_;
  LinkRoad road_;
  const SystemCalls& calls_;
};

}  // namespace tavrel
