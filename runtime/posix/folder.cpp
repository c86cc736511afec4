// Drive C: on the host: lookups beneath the start folder's descriptor and its
// listing, every call through the SystemCalls given.
#include "runtime/posix/folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "runtime/names/full_name.hpp"
#include "runtime/names/host_name.hpp"
#include "runtime/posix/case_variants.hpp"
#include "runtime/posix/errors.hpp"
#include "runtime/posix/retry_eintr.hpp"

namespace tavrel {
namespace {

// A folder on the way is a place to look from: listing it opens it again to read.
constexpr int way_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// Without blocking, so that a FIFO named as a file cannot hang the open.
constexpr int file_flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t normal_attributes = 0666;  // less the umask

// The components after "C:" as the full name spells them; empty ones (from
// "\\") name nothing on the host.
std::vector<std::string> components_of(std::string_view full_name) {
  std::vector<std::string> parts;
  for (const PathPart& part : path_parts(full_name.substr(2))) {
    if (!part.text.empty()) parts.emplace_back(part.text);
  }
  return parts;
}

std::vector<FolderEntry> entries_of(const SystemCalls& calls, int folder, const NameFilter& keep) {
  std::vector<FolderEntry> entries;
  if (retry_eintr([&] { return calls.list_folder(folder, keep, entries); }) != 0) {
    raise_host_error(errno, FileStep::folder);
  }
  return entries;
}

// The host name a component stands for, by the rule of short_names.hpp. The
// exact spelling would win anyway; looking for it first spares listing the
// folder. This host keeps no short names, so a component that is no alias may
// be found by its case variants where those cost less than the listing, and a
// listing keeps only the entries that may decide it.
std::optional<std::string> host_name_for(const SystemCalls& calls, int folder,
                                         const std::string& component) {
  const std::string spelled = host_spelling(component);
  if (retry_eintr([&] { return calls.find_entry(folder, spelled); }) == 0) return spelled;
  if (errno != ENOENT) raise_host_error(errno, FileStep::folder);
  CaseSearch search = may_be_alias(component) ? CaseSearch{} : case_search(calls, folder, spelled);
  if (search.probe) return first_case_variant(calls, folder, spelled);
  if (!search.listing) search.listing = entries_of(calls, folder, NameSieve(component));
  return find_host_name(*search.listing, component);
}

// Drive C:'s folder and how paths beneath it are opened, so that no link leads out.
struct Beneath {
  const SystemCalls& calls;
  int root;
  LinkResolution links;

  UniqueFd open(const std::string& path, int flags, mode_t mode = 0) const {
    return UniqueFd(retry_eintr(
        [&] { return calls.open_beneath(root, path.empty() ? "." : path, flags, mode, links); }));
  }

  // The folder that the host names found so far lead to.
  UniqueFd enter(const std::string& path) const {
    UniqueFd folder = open(path, way_flags);
    if (!folder) raise_host_error(errno, FileStep::folder);
    return folder;
  }

  std::optional<std::string> host_name_in(const std::string& path,
                                          const std::string& component) const {
    return host_name_for(calls, enter(path).get(), component);
  }
};

// What the file just opened is, and that it blocks from now on.
void settle(const SystemCalls& calls, HostFile& file, FileStep step) {
  struct stat info;
  const int fd = file.fd.get();
  if (retry_eintr([&] { return calls.stat_at(fd, "", &info, AT_EMPTY_PATH); }) != 0) {
    raise_host_error(errno, step);
  }
  if (!S_ISREG(info.st_mode)) raise_error(device_unavailable);
  // A regular file never blocks, so the flag that kept a FIFO from hanging the
  // open goes again.
  if (retry_eintr([&] { return calls.set_blocking(fd); }) != 0) raise_host_error(errno, step);
  file.identity = {info.st_dev, info.st_ino};
  file.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The file component, looked up in the folder that folder_path leads to. A link
// is followed only to what exists: a new file is created under the full name's
// spelling alone, never where a link points.
HostFile open_in(const Beneath& drive, const std::string& folder_path, const std::string& component,
                 FileMode mode) {
  HostFile file;
  const int access = mode == FileMode::sequential_input ? O_RDONLY : O_WRONLY;
  for (bool looked_again = false;; looked_again = true) {
    const auto host_name = drive.host_name_in(folder_path, component);
    if (!host_name && mode == FileMode::sequential_input) raise_error(file_not_found);
    // A new file takes the full name's own spelling; an existing one is opened
    // without O_TRUNC, its old bytes stay until the first block goes out.
    file.created = !host_name;
    const std::string path = folder_path + (host_name ? *host_name : host_spelling(component));
    // O_EXCL: a name put there since the lookup, a link among them, is not
    // created through but looked up once more.
    const int flags = access | file_flags | (file.created ? O_CREAT | O_EXCL : 0);
    file.fd = drive.open(path, flags, normal_attributes);
    if (file.fd || !file.created || errno != EEXIST || looked_again) break;
  }
  const FileStep step = opening_step(mode, file.created);
  if (!file.fd) raise_host_error(errno, step);
  settle(drive.calls, file, step);
  return file;
}

// A link in the root is what it leads to beneath the root, looked at as every
// open is: one that leads out is marked so, and what lies outside is never
// touched. A link to nothing, or one that loops, stays a file that no open finds.
void classify_link(const SystemCalls& calls, const Beneath& drive, FolderEntry& entry) {
  struct stat info;
  if (retry_eintr([&] {
        return calls.stat_at(drive.root, entry.host_name, &info, AT_SYMLINK_NOFOLLOW);
      }) != 0 ||
      !S_ISLNK(info.st_mode)) {
    return;
  }
  const UniqueFd target = drive.open(entry.host_name, O_PATH | O_CLOEXEC);
  if (!target) {
    entry.leads_out = errno == EXDEV;
    return;
  }
  entry.folder =
      retry_eintr([&] { return calls.stat_at(target.get(), "", &info, AT_EMPTY_PATH); }) == 0 &&
      S_ISDIR(info.st_mode);
}

// The host names of the first count folders on the way, each followed by a
// slash. Each is reached from the root again, so that a link in it may lead
// anywhere beneath the root, also up and into another folder.
std::string host_folders(const Beneath& drive, const std::vector<std::string>& parts,
                         std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    const auto host_name = drive.host_name_in(path, parts[i]);
    if (!host_name) raise_error(path_not_found);
    path += *host_name + '/';
  }
  return path;
}

}  // namespace

HostFolder::HostFolder(const std::string& path, const SystemCalls& calls, LinkResolution links)
    : calls_(calls),
      root_(retry_eintr([&] { return calls.open_folder(path); })),
      root_error_(root_ ? 0 : errno),
      wanted_links_(links) {}

LinkResolution HostFolder::links() const {
  if (!links_) links_ = root_ ? usable_resolution(root_.get(), wanted_links_) : wanted_links_;
  return *links_;
}

HostFile HostFolder::open(std::string_view full_name, FileMode mode) const {
  // Only C: has a folder: a name on another drive is a path that is not there.
  if (full_name.empty() || full_name.front() != current_drive) raise_error(path_not_found);
  if (!root_) raise_error(start_folder_error(root_error_));
  const auto parts = components_of(full_name);
  if (parts.empty()) raise_error(device_unavailable);  // the root folder itself

  const Beneath drive{calls_, root_.get(), links()};
  const std::string path = host_folders(drive, parts, parts.size() - 1);
  return open_in(drive, path, parts.back(), mode);
}

std::string HostFolder::host_path(std::string_view full_name) const {
  if (full_name.empty() || full_name.front() != current_drive) raise_error(path_not_found);
  if (!root_) raise_error(start_folder_error(root_error_));
  const auto parts = components_of(full_name);
  std::string path = host_folders({calls_, root_.get(), links()}, parts, parts.size());
  if (!path.empty()) path.pop_back();
  return path;
}

std::vector<FolderEntry> HostFolder::entries() const {
  if (!root_) raise_error(start_folder_error(root_error_));
  auto entries = entries_of(calls_, root_.get(), every_name);
  const Beneath drive{calls_, root_.get(), links()};
  for (auto& entry : entries) {
    if (!entry.folder) classify_link(calls_, drive, entry);
  }
  return entries;
}

}  // namespace tavrel
