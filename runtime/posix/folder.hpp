// Drive C: on the host: the start folder, held open so that every lookup of a
// full name goes beneath it, and its listing. Every call goes through the
// SystemCalls given, as do the calls on the files it opens (file_calls.cpp).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/file_mode.hpp"
#include "runtime/names/full_name.hpp"
#include "runtime/names/short_names.hpp"
#include "runtime/posix/beneath.hpp"
#include "runtime/posix/handle.hpp"
#include "runtime/posix/system_calls.hpp"

namespace tavrel {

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

class HostFolder {
 public:
  // Never fails: a folder that cannot be opened makes every open on C: fail as
  // a drive whose current folder cannot be read. Tests ask for links resolved
  // by hand, as kernels without openat2 have them.
  explicit HostFolder(const std::string& path, const SystemCalls& calls = host_system_calls(),
                      LinkResolution links = LinkResolution::kernel);

  // Finds the full name's file component by component, ignoring the case of a
  // to z, each byte above 7Fh as the UTF-8 of its code page 437 character, and
  // opens it. For output a missing file is created under the full name's
  // spelling. A symbolic link is followed while it stays beneath the folder;
  // one that leads out is refused (75). Anything but a regular file is refused,
  // without ever blocking on it; every failure is raised.
  HostFile open(std::string_view full_name, FileMode mode) const;
  // The host path, from the folder, of the folder a full name names, found
  // as open finds the folders on the way; every failure is raised.
  std::string host_path(std::string_view full_name) const;
  // The folder's own entries, for the list of the 8.3 names that reach them.
  std::vector<FolderEntry> entries() const;
  // The folder is the only drive, C:, and its root the current folder.
  CurrentFolders current_folders() const { return {}; }
  // What the calls on its files go through.
  const SystemCalls& calls() const { return calls_; }

 private:
  const SystemCalls& calls_;
  UniqueFd root_;
  int root_error_;  // why root_ could not be opened, 0 when it was
  // How links are resolved: asked of the kernel at the first open, since a
  // run may open nothing.
  LinkResolution links() const;
  LinkResolution wanted_links_;
  mutable std::optional<LinkResolution> links_;
};

}  // namespace tavrel
