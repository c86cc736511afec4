// The host's system calls for the file layer, one line each but the listing.
#include "runtime/posix/system_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace tavrel {
namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// What the entry itself is: a link is never followed here, as it may lead
// anywhere, a mount that never answers among the places.
bool is_folder(int folder, unsigned char type, const char* name) {
  if (type != DT_UNKNOWN) return type == DT_DIR;
  struct stat info {};
  return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The names of folder by the kernel's own call, a buffer of entries at a
// time, those that keep keeps, until more than at_most are kept or the folder
// ends: 0 at its end, 1 when it holds more, -1 and errno when a call fails. A
// look at the start of a big folder so costs what that start holds.
int read_listing(int folder, const NameFilter& keep, std::vector<FolderEntry>& entries,
                 std::size_t at_most, std::span<char> buffer) {
  entries.clear();
  const int listing = openat(folder, ".", folder_flags);
  if (listing < 0) return -1;
  int result = 1;
  while (entries.size() <= at_most) {
    const ssize_t got = getdents64(listing, buffer.data(), buffer.size());
    if (got <= 0) {
      result = got == 0 ? 0 : -1;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || !keep(name)) continue;
      entries.push_back({std::string(name), is_folder(listing, entry->d_type, entry->d_name)});
    }
  }
  const int error = errno;
  ::close(listing);
  errno = error;
  return result;
}

// A whole listing reads as much at a time as the C library's own readdir.
int list(int folder, const NameFilter& keep, std::vector<FolderEntry>& entries) {
  alignas(dirent64) std::array<char, 32768> buffer;
  const int ended =
      read_listing(folder, keep, entries, std::numeric_limits<std::size_t>::max(), buffer);
  return ended == 0 ? 0 : -1;
}

// A look at the start reads a little at a time.
int list_head(int folder, std::vector<FolderEntry>& entries, std::size_t at_most) {
  alignas(dirent64) std::array<char, 2048> buffer;
  return read_listing(folder, every_name, entries, at_most, buffer);
}

class RealSystemCalls final : public SystemCalls {
 public:
  int open_folder(const std::string& path) const override {
    return ::open(path.c_str(), folder_flags);
  }
  int open_beneath(int root, const std::string& path, int flags, mode_t mode,
                   LinkResolution links) const override {
    return tavrel::open_beneath(root, path, flags, mode, links);
  }
  int stat_at(int folder, const std::string& name, struct ::stat* info, int flags) const override {
    return ::fstatat(folder, name.c_str(), info, flags);
  }
  int find_entry(int folder, const std::string& name) const override {
    struct ::stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
  }
  int list_folder(int folder, const NameFilter& keep,
                  std::vector<FolderEntry>& entries) const override {
    return list(folder, keep, entries);
  }
  int list_folder_head(int folder, std::vector<FolderEntry>& entries,
                       std::size_t at_most) const override {
    return list_head(folder, entries, at_most);
  }
  int set_blocking(int fd) const override {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags == -1 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  ssize_t read(int fd, void* into, std::size_t count) const override {
    return ::read(fd, into, count);
  }
  ssize_t write(int fd, const void* bytes, std::size_t count) const override {
    return ::write(fd, bytes, count);
  }
  int fstat(int fd, struct ::stat* info) const override { return ::fstat(fd, info); }
  int ftruncate(int fd, off_t length) const override { return ::ftruncate(fd, length); }
  int lock(int fd, ::flock* lock) const override { return ::fcntl(fd, F_OFD_SETLK, lock); }
  int close(int fd) const override { return ::close(fd); }

  int usable_cpus() const override {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
  }
  void advise_sequential(int fd) const override { posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }
};

}  // namespace

const SystemCalls& host_system_calls() {
  static const RealSystemCalls calls;
  return calls;
}

}  // namespace tavrel
