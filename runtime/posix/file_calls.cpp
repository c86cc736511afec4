// The calls on an open file, each through the drive's SystemCalls, with their
// EINTR retries; each gives back the errno of a failure for the file table.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "runtime/host/host_files.hpp"
#include "runtime/posix/retry_eintr.hpp"

namespace tavrel {
namespace {

// Measured on ext4: a 1 MiB write takes two to four times as long as eight of
// these (bench/RESULTS.md).
constexpr std::size_t write_piece = std::size_t{128} << 10;

}  // namespace

int lock_file(const HostFolder& drive, UniqueFd& fd, FileMode mode) {
  struct flock lock {};
  lock.l_type = mode == FileMode::sequential_input ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
  if (retry_eintr([&] { return drive.calls().lock(fd.get(), &lock); }) == 0) return 0;
  // A file system without such locks still holds files: the lock only keeps
  // other programs out, so its absence is no failure.
  if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return 0;
  return errno;
}

ReadResult read_some(const HostFolder& drive, const UniqueFd& fd, std::span<std::uint8_t> into) {
  const ssize_t got =
      retry_eintr([&] { return drive.calls().read(fd.get(), into.data(), into.size()); });
  if (got < 0) return {0, errno};
  return {static_cast<std::size_t>(got), 0};
}

int write_all(const HostFolder& drive, const UniqueFd& fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), write_piece);
    const ssize_t put =
        retry_eintr([&] { return drive.calls().write(fd.get(), bytes.data(), piece); });
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    // A write cut short by a signal goes on with the rest; one cut short by a
    // full disk is followed by a refused one that says so.
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return 0;
}

int cut_to_zero(const HostFolder& drive, const UniqueFd& fd) {
  if (retry_eintr([&] { return drive.calls().ftruncate(fd.get(), 0); }) != 0) return errno;
  return 0;
}

LengthResult length_of(const HostFolder& drive, const UniqueFd& fd) {
  struct stat st {};
  if (retry_eintr([&] { return drive.calls().fstat(fd.get(), &st); }) != 0) return {0, errno};
  return {static_cast<std::int64_t>(st.st_size), 0};
}

int close_file(const HostFolder& drive, UniqueFd& fd) { return fd.close(drive.calls()); }

void advise_sequential(const HostFolder& drive, const UniqueFd& fd) {
  drive.calls().advise_sequential(fd.get());
}

}  // namespace tavrel
