// Drive C: on the host: lookups beneath the start folder's descriptor, the
// descriptor calls with their EINTR retries, and the one errno table.
#include "runtime/posix/folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/full_name.hpp"
#include "runtime/host_name.hpp"
#include "runtime/posix/beneath.hpp"
#include "runtime/posix/retry_eintr.hpp"
#include "runtime/short_names.hpp"

namespace tavrel {
namespace {

// ---- the writer thread

// The signals the main thread waits for or reacts to. A thread inherits the
// mask of the one that creates it, so they are blocked around the creation.
class ProgramSignalsBlocked {
 public:
  ProgramSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~ProgramSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  ProgramSignalsBlocked(const ProgramSignalsBlocked&) = delete;
  ProgramSignalsBlocked& operator=(const ProgramSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// ---- errno to error number ------------------------------------------------

using Steps = unsigned;
constexpr Steps step(FileStep s) { return 1u << static_cast<unsigned>(s); }
// A refused position request is always 63, so no rule reaches that step.
constexpr Steps any_step = ~step(FileStep::position);
constexpr Steps opening_file =
    step(FileStep::open_input) | step(FileStep::open_output) | step(FileStep::create_output);
constexpr Steps opening = opening_file | step(FileStep::folder);

struct ErrnoRule {
  int code;
  Steps steps;
  Error number;
};

// The first rule that names the errno and the step wins.
constexpr ErrnoRule errno_rules[] = {
    // Whatever the call, fdopendir's listing among them.
    {ENOMEM, any_step, out_of_memory},
    {ENOENT, step(FileStep::folder), path_not_found},
    {ENOENT, opening_file, file_not_found},
    {ENOTDIR, opening, path_not_found},
    // A link that leads out of drive C:.
    {EXDEV, opening, path_file_access_error},
    // Another holder of the file: a lock, a lease, a running program.
    {EACCES, step(FileStep::lock), permission_denied},
    {EAGAIN, any_step, permission_denied},
    {ETXTBSY, any_step, permission_denied},
    {EBUSY, any_step, permission_denied},
    {EROFS, any_step, permission_denied},  // a write-protected disk
    {EACCES, any_step, path_file_access_error},
    {EPERM, any_step, path_file_access_error},
    // No room for a new entry is a full folder; no room for bytes a full disk.
    {ENOSPC, step(FileStep::create_output), too_many_files},
    {EDQUOT, step(FileStep::create_output), too_many_files},
    {ENOSPC, any_step, disk_full},
    {EDQUOT, any_step, disk_full},
    {EFBIG, any_step, disk_full},
    {EIO, any_step, device_io_error},
    {ENXIO, any_step, device_unavailable},
    {ENODEV, any_step, device_unavailable},
    {EISDIR, any_step, device_unavailable},
    {EMFILE, any_step, too_many_files},
    {ENFILE, any_step, too_many_files},
};

// Any other refusal, step by step.
ErrorNumber default_error(FileStep s) {
  switch (s) {
    case FileStep::folder: return path_not_found;
    case FileStep::open_input: return file_not_found;
    case FileStep::open_output:
    case FileStep::create_output: return too_many_files;
    case FileStep::lock: return permission_denied;
    case FileStep::read:
    case FileStep::write:
    case FileStep::close: return path_file_access_error;
    case FileStep::position: return bad_record_number;
  }
  return path_file_access_error;
}

// ---- small host helpers ---------------------------------------------------

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A folder on the way is a place to look from: listing it opens it again to read.
constexpr int way_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// Without blocking, so that a FIFO named as a file cannot hang the open.
constexpr int file_flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr mode_t normal_attributes = 0666;  // less the umask
// A block goes out in writes of this size: ext4 took a 1 MiB write in two to
// four times the time of eight of these (whole conversions side by side, see
// bench/RESULTS.md), while tmpfs and the reads do not care.
constexpr std::size_t write_piece = std::size_t{128} << 10;

// The components after "C:" as the full name spells them; empty ones (from
// "\\") name nothing on the host.
std::vector<std::string> components_of(std::string_view full_name) {
  std::vector<std::string> parts(1);
  for (char c : full_name.substr(2)) {
    if (c == '\\' || c == '/') {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A link counts as what it leads to.
bool leads_to_folder(int folder, const dirent& entry) {
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info {};
  return fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// Every name in a folder but "." and "..", with whether it leads to a folder.
std::vector<FolderEntry> entries_of(int folder) {
  // A descriptor of its own, so that listing never moves a shared folder offset.
  UniqueFd listing(retry_eintr([&] { return openat(folder, ".", folder_flags); }));
  if (!listing) raise_host_error(errno, FileStep::folder);
  std::unique_ptr<DIR, CloseDir> dir(fdopendir(listing.get()));
  if (!dir) raise_host_error(errno, FileStep::folder);
  listing.release();

  std::vector<FolderEntry> entries;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), leads_to_folder(dirfd(dir.get()), *entry)});
    errno = 0;
  }
  if (errno != 0) raise_host_error(errno, FileStep::folder);
  return entries;
}

// The host name a component stands for, by the rule of short_names.hpp. The
// exact spelling would win anyway; looking for it first only spares listing
// the folder.
std::optional<std::string> host_name_for(int folder, const std::string& component) {
  const std::string spelled = host_spelling(component);
  struct stat ignored;
  if (fstatat(folder, spelled.c_str(), &ignored, AT_SYMLINK_NOFOLLOW) == 0) return spelled;
  return find_host_name(entries_of(folder), component);
}

// A regular file never blocks, so the flag that kept a FIFO from hanging the
// open goes again.
int make_blocking(const UniqueFd& fd) {
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags == -1 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) return errno;
  return 0;
}

FileStep opening_step(FileMode mode, bool create) {
  if (mode == FileMode::sequential_input) return FileStep::open_input;
  return create ? FileStep::create_output : FileStep::open_output;
}

// Drive C:'s folder and the road that opens every path beneath it, so that no
// link leads out.
struct Beneath {
  const SystemCalls& calls;
  int root;
  LinkRoad road;

  UniqueFd open(const std::string& path, int flags, mode_t mode = 0) const {
    return UniqueFd(retry_eintr(
        [&] { return calls.open_beneath(root, path.empty() ? "." : path, flags, mode, road); }));
  }

  // The folder that the host names found so far lead to.
  UniqueFd enter(const std::string& path) const {
    UniqueFd folder = open(path, way_flags);
    if (!folder) raise_host_error(errno, FileStep::folder);
    return folder;
  }
};

// The file component, looked up in the folder that folder_path leads to. A link
// is followed only to what exists: a new file is created under the full name's
// spelling alone, never where a link points.
HostFile open_in(const Beneath& drive, const std::string& folder_path, const std::string& component,
                 FileMode mode) {
  HostFile file;
  const int access = mode == FileMode::sequential_input ? O_RDONLY : O_WRONLY;
  for (bool looked_again = false;; looked_again = true) {
    const auto host_name = host_name_for(drive.enter(folder_path).get(), component);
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

  struct stat info;
  if (fstat(file.fd.get(), &info) != 0) raise_host_error(errno, step);
  if (!S_ISREG(info.st_mode)) raise_error(device_unavailable);
  if (int error = make_blocking(file.fd)) raise_host_error(error, step);
  file.identity = {info.st_dev, info.st_ino};
  file.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return file;
}

}  // namespace

ErrorNumber error_for(int error, FileStep s) {
  for (const auto& rule : errno_rules) {
    if (rule.code == error && (rule.steps & step(s))) return rule.number;
  }
  return default_error(s);
}

void raise_host_error(int error, FileStep s, RaisedAt where) {
  raise_error(error_for(error, s), where);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int UniqueFd::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return 0;
  // Linux releases the descriptor even when close reports EINTR: never retry it.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void UniqueFd::reset() {
  const int saved_errno = errno;
  close();
  errno = saved_errno;
}

HostFolder::HostFolder(const std::string& path, LinkRoad road, const SystemCalls& calls)
    : root_(retry_eintr([&] { return ::open(path.c_str(), folder_flags); })),
      road_(root_ ? road_beneath(root_.get(), road) : road),
      calls_(calls) {}

HostFile HostFolder::open(std::string_view full_name, FileMode mode) const {
  // Only C: has a folder: a name on another drive is a path that is not there.
  if (full_name.empty() || full_name.front() != current_drive) raise_error(path_not_found);
  if (!root_) raise_error(device_unavailable);
  const auto parts = components_of(full_name);
  if (parts.empty()) raise_error(device_unavailable);  // the root folder itself

  // Each folder on the way is reached from the root again, so that a link in
  // it may lead anywhere beneath the root, also up and into another folder.
  const Beneath drive{calls_, root_.get(), road_};
  std::string path;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto host_name = host_name_for(drive.enter(path).get(), parts[i]);
    if (!host_name) raise_error(path_not_found);
    path += *host_name + '/';
  }
  return open_in(drive, path, parts.back(), mode);
}

std::vector<FolderEntry> HostFolder::entries() const {
  if (!root_) raise_error(device_unavailable);
  return entries_of(root_.get());
}

int lock_file(const SystemCalls& calls, UniqueFd& fd, FileMode mode) {
  struct flock lock {};
  lock.l_type = mode == FileMode::sequential_input ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
  if (retry_eintr([&] { return calls.lock(fd.get(), &lock); }) == 0) return 0;
  // A file system without such locks still holds files: the lock only keeps
  // other programs out, so its absence is no failure.
  if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return 0;
  return errno;
}

ReadResult read_some(const SystemCalls& calls, const UniqueFd& fd, std::span<std::uint8_t> into) {
  const ssize_t got = retry_eintr([&] { return calls.read(fd.get(), into.data(), into.size()); });
  if (got < 0) return {0, errno};
  return {static_cast<std::size_t>(got), 0};
}

int write_all(const SystemCalls& calls, const UniqueFd& fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), write_piece);
    const ssize_t put = retry_eintr([&] { return calls.write(fd.get(), bytes.data(), piece); });
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    // A write cut short by a signal goes on with the rest; one cut short by a
    // full disk is followed by a refused one that says so.
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return 0;
}

int cut_to_zero(const SystemCalls& calls, const UniqueFd& fd) {
  if (retry_eintr([&] { return calls.ftruncate(fd.get(), 0); }) != 0) return errno;
  return 0;
}

LengthResult length_of(const SystemCalls& calls, const UniqueFd& fd) {
  struct stat st {};
  if (retry_eintr([&] { return calls.fstat(fd.get(), &st); }) != 0) return {0, errno};
  return {static_cast<std::int64_t>(st.st_size), 0};
}

int close_file(const SystemCalls& calls, UniqueFd& fd) {
  const int raw = fd.release();
  if (raw < 0) return 0;
  // Linux releases the descriptor even when close reports EINTR: never retry it.
  if (calls.close(raw) != 0 && errno != EINTR) return errno;
  return 0;
}

// Measured side by side with 1 MiB blocks: on one CPU a second thread only
// takes turns with the conversion (about twice the time of writing in line);
// on two or more it overlaps the writes, which pays on a disk file system.
bool writer_thread_can_overlap(const SystemCalls& calls) { return calls.usable_cpus() > 1; }

void advise_sequential(const SystemCalls& calls, const UniqueFd& fd) {
  calls.advise_sequential(fd.get());
}

std::thread start_writer_thread(std::function<void()> body) {
  ProgramSignalsBlocked blocked;
  return std::thread(std::move(body));
}

}  // namespace tavrel
