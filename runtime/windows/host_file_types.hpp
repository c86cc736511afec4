// The Windows side of the host files: drive letters are the real drives, a
// full name goes to the wide-character calls as it is, and every call made on a
// file handle is here. Nothing above this header sees GetLastError: it turns
// into an error number in one table (errors.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files.hpp"
#include "runtime/full_name.hpp"
#include "runtime/short_names.hpp"

namespace tavrel {

// A failure as the host gives it: GetLastError's code.
using HostError = std::uint32_t;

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

using HostHandle = UniqueHandle;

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
  UniqueHandle fd;
  FileIdentity identity;
  bool read_only = false;  // the read-only attribute
  bool created = false;    // did not exist before this open
};

// The drives as they are; the folder that stands for drive C: on Linux means
// nothing here.
class HostFolder {
 public:
  explicit HostFolder(const std::string&) {}
  // Only disk files are opened: a device (CON, NUL, COM1, ...), a pipe or a
  // folder is 68. For output a missing file is created with normal
  // attributes, an existing one left as it is. Every failure is raised.
  HostFile open(std::string_view full_name, FileMode mode) const;
  // The current folder's entries, for the list of the 8.3 names that reach them.
  std::vector<FolderEntry> entries() const;
  // The process's current drive, and each drive's current folder as Windows
  // keeps it, in its short form.
  CurrentFolders current_folders() const;
};

}  // namespace tavrel
