// The host side of the files on Windows: drive letters are the real drives, a
// full name goes to the wide-character calls as it is, and every call made on a
// file handle is here. Nothing above this header sees GetLastError: it turns
// into an error number in one table (host_errors).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/files.hpp"
#include "runtime/windows/host_errors.hpp"

namespace tavrel {

// Owns one handle: moves, never copies, and closes it quietly when dropped.
// Kept as void* (what HANDLE is) so that users need no <windows.h>.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(void* handle);
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != invalid(); }
  // Closes now and gives the close's system error (0 when it went well).
  std::uint32_t close();
  void reset();

 private:
  // INVALID_HANDLE_VALUE, which is what CreateFileW gives on failure.
  static void* invalid() { return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }
  void* handle_ = invalid();
};

// Which host file a handle reaches, whatever names led there (another
// spelling, a short name, a hard link, a junction).
struct FileIdentity {
  std::uint32_t volume_serial = 0;
  std::uint64_t file_index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A disk file just opened for its attributes only: it holds no sharing mode
// yet, so it conflicts with nobody until lock_file takes it for reading or
// writing. That order lets the same-file guard see the source (55) before the
// sharing mode would refuse the output (70).
struct HostFile {
  UniqueHandle fd;  // named as on the POSIX side, where the file table reads it
  FileIdentity identity;
  bool read_only = false;  // the read-only attribute
  bool created = false;    // did not exist before this open
};

// The host's drives, as they are.
class HostDrives {
 public:
  // Only disk files are opened: a device (CON, NUL, COM1, ...), a pipe or a
  // folder is 68. For output a missing file is created with normal
  // attributes, an existing one left as it is. Every failure is raised.
  HostFile open(std::string_view full_name, FileMode mode) const;
};

// Handle calls. Each gives back the system error of a failure (0 for
// success), so that the caller can close the file before raising.
// Takes the file for reading, others may read too but not write; or for
// writing, nobody else at all. A file held by another program is a sharing
// violation (70).
std::uint32_t lock_file(UniqueHandle& file, FileMode mode);
struct ReadResult {
  std::size_t bytes = 0;  // 0 only at the physical end
  std::uint32_t error = 0;
};
ReadResult read_some(const UniqueHandle& file, std::span<std::uint8_t> into);
// Every byte or a failure: a write that stops short counts as a full disk.
std::uint32_t write_all(const UniqueHandle& file, std::span<const std::uint8_t> bytes);
std::uint32_t cut_to_zero(const UniqueHandle& file);
struct LengthResult {
  std::int64_t bytes = 0;
  std::uint32_t error = 0;
};
// The size as the file system reports it; the position is not touched.
LengthResult length_keeping_position(const UniqueHandle& file);

// The names the file table knows from the POSIX side, until both sides share
// one spelling.
using UniqueFd = UniqueHandle;
class HostFolder : public HostDrives {
 public:
  // The folder that stands for drive C: on Linux means nothing here.
  explicit HostFolder(const std::string&) {}
};

}  // namespace tavrel
