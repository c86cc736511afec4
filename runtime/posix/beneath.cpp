// Paths opened beneath a root folder: by the kernel through openat2, or by hand,
// one component at a time with O_NOFOLLOW, reading each link and following it
// relative to the folder that holds it.
#include "runtime/posix/beneath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/posix/handle.hpp"
#include "runtime/posix/retry_eintr.hpp"

namespace tavrel {
namespace {

// As many links as the kernel follows in one lookup before it gives ELOOP.
constexpr int most_links = 40;
// A folder on the way is only a place to look from: no read right is needed.
constexpr int through_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int kernel_open(int root, const std::string& path, int flags, mode_t mode) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  // openat2, unlike openat, refuses a mode where nothing is created.
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(
      retry_eintr([&] { return syscall(SYS_openat2, root, path.c_str(), &how, sizeof how); }));
#else
  errno = ENOSYS;
  return -1;
#endif
}

// An empty component (from "//" or a closing "/") stands for the folder reached
// so far, as "." does: a closing "/" so asks for a folder.
std::deque<std::string> components(std::string_view path) {
  std::deque<std::string> parts(1);
  for (char c : path) {
    if (c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// What a link holds, or nothing when the name is no link.
std::optional<std::string> link_target(int folder, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t got = readlinkat(folder, name.c_str(), target.data(), target.size());
  if (got < 0 || static_cast<std::size_t>(got) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(got));
  return target;
}

// One path resolved by hand from the root. The folders entered are held open, so ".."
// goes back to the one entered before and never asks the host for a parent:
// with none left it would climb above the root.
class ByHand {
 public:
  ByHand(int root, const std::string& path) : root_(root), rest_(components(path)) {}

  int open(int flags, mode_t mode) {
    while (!rest_.empty()) {
      const std::string name = std::move(rest_.front());
      rest_.pop_front();
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        if (entered_.empty()) return refuse(EXDEV);
        entered_.pop_back();
        continue;
      }
      const bool last = rest_.empty();
      // O_EXCL follows no link at the end, as the kernel's own open does not.
      const bool may_follow = !last || !(flags & O_EXCL);
      if (const auto target = may_follow ? link_target(here(), name) : std::nullopt) {
        if (!follow(*target)) return -1;
        continue;
      }
      const int fd = retry_eintr([&] {
        return last ? openat(here(), name.c_str(), flags | O_NOFOLLOW, mode)
                    : openat(here(), name.c_str(), through_flags);
      });
      if (fd >= 0 && last) return fd;
      if (fd >= 0) {
        entered_.emplace_back(fd);
        continue;
      }
      // A link put in its place since it was looked at is followed after all.
      const int error = errno;
      if (error != ELOOP && error != ENOTDIR) return -1;
      const auto target = link_target(here(), name);
      if (!target) return refuse(error);
      if (!follow(*target)) return -1;
    }
    // The path ends in a folder: "..", "." or a closing "/".
    return retry_eintr([&] { return openat(here(), ".", flags, mode); });
  }

 private:
  int here() const { return entered_.empty() ? root_ : entered_.back().get(); }

  static int refuse(int error) {
    errno = error;
    return -1;
  }

  // Why a link may not be followed, 0 when it may.
  int refusal(const std::string& target) {
    if (++links_ > most_links) return ELOOP;
    if (target.empty()) return ENOENT;
    // An absolute link leaves the root whatever it names.
    if (target.front() == '/') return EXDEV;
    return 0;
  }

  // The target goes in front of what is left of the path, so that it is read
  // from the folder that holds the link.
  bool follow(const std::string& target) {
    if (const int error = refusal(target)) {
      errno = error;
      return false;
    }
    const auto parts = components(target);
    rest_.insert(rest_.begin(), parts.begin(), parts.end());
    return true;
  }

  int root_;
  std::deque<std::string> rest_;   // the components still to resolve
  std::vector<UniqueFd> entered_;  // the folders below the root on the way, innermost last
  int links_ = 0;
};

}  // namespace

LinkResolution usable_resolution(int root, LinkResolution wanted) {
  if (wanted == LinkResolution::by_hand) return LinkResolution::by_hand;
  // Opening the root itself cannot fail where openat2 works; where it does not,
  // the kernel says ENOSYS (before 5.6), E2BIG or EINVAL (unknown structure or
  // flags), or EPERM (a seccomp filter that never heard of it).
  const UniqueFd probe(kernel_open(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  return probe ? LinkResolution::kernel : LinkResolution::by_hand;
}

int open_beneath(int root, const std::string& path, int flags, mode_t mode, LinkResolution links) {
  if (links == LinkResolution::kernel) {
    const int fd = kernel_open(root, path, flags, mode);
    // The kernel gives up on ".." when a rename races it; by hand the folders
    // are held open and there is no such race.
    if (fd >= 0 || errno != EAGAIN) return fd;
  }
  return ByHand(root, path).open(flags, mode);
}

}  // namespace tavrel
