// The host side of the files: the folder that stands for drive C:, how a full
// name is found in it, and every system call made on a file descriptor. Nothing
// above this header sees errno: it turns into an error number in one table.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/beneath.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/system_calls.hpp"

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
  // Closes now and gives the close's errno (0 when it went well).
  int close();
  void reset();
  // Hands the descriptor over to a new owner outside this class.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// What a host call was doing when it failed: one errno means different failures
// at different steps (ENOENT is a missing path on the way, a missing file at its end).
enum class FileStep {
  folder,         // entering or listing a folder on the way
  open_input,     // opening an existing file to read it
  open_output,    // opening an existing file to write it
  create_output,  // creating a missing output file
  lock,
  read,
  write,
  close,
  position,
};

ErrorNumber error_for(int errno_value, FileStep step);
[[noreturn]] void raise_host_error(int errno_value, FileStep step,
                                   RaisedAt where = {__builtin_FILE(), __builtin_LINE()});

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

  // Finds the full name's file component by component, ignoring the case of a
  // to z, each byte above 7Fh as the UTF-8 of its code page 437 character, and
  // opens it. For output a missing file is created under the full name's
  // spelling. A symbolic link is followed while it stays beneath the folder;
  // one that leads out is refused (75). Anything but a regular file is refused,
  // without ever blocking on it; every failure is raised.
  HostFile open(std::string_view full_name, FileMode mode) const;

 private:
  UniqueFd root_;
  LinkRoad road_;
  const SystemCalls& calls_;
};

// Descriptor calls, each through the system calls given. Each retries EINTR
// and gives back the errno of a failure (0 for success), so that the caller can
// close the file before raising.
int lock_file(const SystemCalls& calls, const UniqueFd& fd, FileMode mode);
struct ReadResult {
  std::size_t bytes = 0;  // 0 only at the physical end
  int error = 0;
};
ReadResult read_some(const SystemCalls& calls, const UniqueFd& fd, std::span<std::uint8_t> into);
// Every byte or a failure: a write that stops short counts as a full disk.
int write_all(const SystemCalls& calls, const UniqueFd& fd, std::span<const std::uint8_t> bytes);
int cut_to_zero(const SystemCalls& calls, const UniqueFd& fd);
struct LengthResult {
  std::int64_t bytes = 0;
  int error = 0;
};
// The size the file system reports, in one call; the position does not move.
LengthResult length_of(const SystemCalls& calls, const UniqueFd& fd);
// Closes now and gives the close's errno (0 when it went well).
int close_file(const SystemCalls& calls, UniqueFd& fd);
// Hints for the file table: whether an output's blocks may go to disk from a
// thread of their own, and that a source is read once from start to end.
bool writer_thread_can_overlap(const SystemCalls& calls);
void advise_sequential(const SystemCalls& calls, const UniqueFd& fd);

}  // namespace tavrel
