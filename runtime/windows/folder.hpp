// The real drives as Windows has them: a full name goes to the wide-character
// calls as it is, after the device names are turned away. Nothing above this
// header sees GetLastError: it turns into an error number in one table
// (errors.cpp); the calls on the files it opens are in file_calls.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/file_mode.hpp"
#include "runtime/names/full_name.hpp"
#include "runtime/names/short_names.hpp"
#include "runtime/windows/handle.hpp"

namespace tavrel {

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
  // A full name is a path of the host's own: the folder it names, as the
  // host spells it.
  std::string host_path(std::string_view full_name) const;
  // The current folder's entries, for the list of the 8.3 names that reach them.
  std::vector<FolderEntry> entries() const;
  // The process's current drive, and each drive's current folder as Windows
  // keeps it, in its short form.
  CurrentFolders current_folders() const;
};

}  // namespace tavrel
