// For tests: the host's system calls with one of them made to misbehave. Every
// call of the file layer is counted from 1, on whichever thread it comes; the
// call whose number is asked for meets the fault, if the fault can happen to
// that kind of call, and every other call goes through untouched. A second
// fault may be asked for at a later call, to see which one the run reports.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/posix/system_calls.hpp"

namespace tavrel::testing {

enum class Fault { eio, enospc, efbig, enomem, eintr, short_read, short_write, one_byte_read };
enum class CallKind {
  open,
  read,
  write,
  fstat,
  ftruncate,
  lock,
  close,
  open_folder,
  stat_at,
  list_folder,
  set_blocking,
  list_folder_head,
};

inline std::string_view name_of(Fault f) {
  constexpr std::string_view names[] = {"EIO",   "ENOSPC",     "EFBIG",       "ENOMEM",
                                        "EINTR", "short read", "short write", "one-byte read"};
  return names[static_cast<int>(f)];
}

inline std::string_view name_of(CallKind k) {
  constexpr std::string_view names[] = {
      "open",  "read",        "write",   "fstat",       "ftruncate",    "lock",
      "close", "open_folder", "stat_at", "list_folder", "set_blocking", "list_folder_head",
  };
  return names[static_cast<int>(k)];
}

class FaultySystemCalls final : public SystemCalls {
 public:
  // fail_at 0 counts the calls of a clean run.
  FaultySystemCalls(int fail_at, Fault fault, int then_at = 0, Fault then = Fault::eio)
      : fail_at_(fail_at), fault_(fault), then_at_(then_at), then_(then) {}

  int calls_made() const { return count_; }
  // Every folder then reports this size, as one that once held many entries
  // may, whatever it holds now.
  void report_folder_size(off_t size) { folder_size_ = size; }
  // The lookups of one name in a folder so far.
  int lookups() const { return lookups_; }
  // The number of the first ftruncate call, the one that cuts an old output; 0 for none.
  int first_cut_at() const { return first_cut_at_; }
  // The bytes every read so far has given: all of them the source's, as nothing
  // else is read.
  std::size_t bytes_read() const { return bytes_read_; }
  // The kind of call that met the first fault, if one did.
  std::optional<CallKind> struck() const {
    return struck_ < 0 ? std::nullopt : std::optional(static_cast<CallKind>(struck_.load()));
  }

  int open_folder(const std::string& path) const override {
    if (const Strike s = strike(CallKind::open_folder); s.error) return refuse(s.error);
    return host().open_folder(path);
  }
  int open_beneath(int root, const std::string& path, int flags, mode_t mode,
                   LinkResolution links) const override {
    if (const Strike s = strike(CallKind::open); s.error) return refuse(s.error);
    return host().open_beneath(root, path, flags, mode, links);
  }
  int stat_at(int folder, const std::string& name, struct ::stat* info, int flags) const override {
    if (const Strike s = strike(CallKind::stat_at); s.error) return refuse(s.error);
    return host().stat_at(folder, name, info, flags);
  }
  // The same call to the kernel as stat_at, so counted as one.
  int find_entry(int folder, const std::string& name) const override {
    ++lookups_;
    if (const Strike s = strike(CallKind::stat_at); s.error) return refuse(s.error);
    return host().find_entry(folder, name);
  }
  using SystemCalls::list_folder;
  int list_folder(int folder, const NameFilter& keep,
                  std::vector<FolderEntry>& entries) const override {
    if (const Strike s = strike(CallKind::list_folder); s.error) return refuse(s.error);
    return host().list_folder(folder, keep, entries);
  }
  int list_folder_head(int folder, std::vector<FolderEntry>& entries,
                       std::size_t at_most) const override {
    if (const Strike s = strike(CallKind::list_folder_head); s.error) return refuse(s.error);
    return host().list_folder_head(folder, entries, at_most);
  }
  int set_blocking(int fd) const override {
    if (const Strike s = strike(CallKind::set_blocking); s.error) return refuse(s.error);
    return host().set_blocking(fd);
  }
  ssize_t read(int fd, void* into, std::size_t count) const override {
    const Strike s = strike(CallKind::read);
    if (s.error) return refuse(s.error);
    const std::size_t asked = s.one_byte    ? std::min<std::size_t>(count, 1)
                              : s.shortened ? shorter(count)
                                            : count;
    const ssize_t got = host().read(fd, into, asked);
    if (got > 0) bytes_read_ += static_cast<std::size_t>(got);
    return got;
  }
  ssize_t write(int fd, const void* bytes, std::size_t count) const override {
    const Strike s = strike(CallKind::write);
    if (s.error) return refuse(s.error);
    return host().write(fd, bytes, s.shortened ? shorter(count) : count);
  }
  int fstat(int fd, struct ::stat* info) const override {
    if (const Strike s = strike(CallKind::fstat); s.error) return refuse(s.error);
    const int result = host().fstat(fd, info);
    if (result == 0 && folder_size_ >= 0 && S_ISDIR(info->st_mode)) info->st_size = folder_size_;
    return result;
  }
  int ftruncate(int fd, off_t length) const override {
    const Strike s = strike(CallKind::ftruncate);
    int none = 0;
    first_cut_at_.compare_exchange_strong(none, s.number);
    if (s.error) return refuse(s.error);
    return host().ftruncate(fd, length);
  }
  int lock(int fd, ::flock* lock) const override {
    if (const Strike s = strike(CallKind::lock); s.error) return refuse(s.error);
    return host().lock(fd, lock);
  }
  // As on Linux, the descriptor is gone whatever close reports.
  int close(int fd) const override {
    const Strike s = strike(CallKind::close);
    const int result = host().close(fd);
    return s.error ? refuse(s.error) : result;
  }
  int usable_cpus() const override { return host().usable_cpus(); }
  void advise_sequential(int fd) const override { host().advise_sequential(fd); }

 private:
  struct Strike {
    int error = 0;           // the errno to fail with
    bool shortened = false;  // or: come back with fewer bytes than asked
    bool one_byte = false;   // or: with one byte, as a read of some file systems may
    int number = 0;          // the call's own number
  };

  static const SystemCalls& host() { return host_system_calls(); }
  static int refuse(int errno_value) {
    errno = errno_value;
    return -1;
  }
  static std::size_t shorter(std::size_t count) { return count > 1 ? count / 3 : count; }

  // Counts the call, and says what it meets.
  Strike strike(CallKind kind) const {
    Strike s;
    const int number = s.number = ++count_;
    if (number != fail_at_ && (then_at_ == 0 || number != then_at_)) return s;
    switch (number == fail_at_ ? fault_ : then_) {
      case Fault::eio: s.error = EIO; break;
      case Fault::enospc: s.error = ENOSPC; break;
      case Fault::efbig: s.error = EFBIG; break;
      case Fault::enomem: s.error = ENOMEM; break;
      case Fault::eintr: s.error = EINTR; break;
      case Fault::short_read: s.shortened = kind == CallKind::read; break;
      case Fault::short_write: s.shortened = kind == CallKind::write; break;
      case Fault::one_byte_read: s.one_byte = kind == CallKind::read; break;
    }
    int none = -1;
    if (s.error || s.shortened || s.one_byte)
      struck_.compare_exchange_strong(none, static_cast<int>(kind));
    return s;
  }

  const int fail_at_;
  const Fault fault_;
  const int then_at_;
  const Fault then_;
  off_t folder_size_ = -1;
  mutable std::atomic<int> count_{0};
  mutable std::atomic<int> lookups_{0};
  mutable std::atomic<int> first_cut_at_{0};
  mutable std::atomic<int> struck_{-1};
  mutable std::atomic<std::size_t> bytes_read_{0};
};

}  // namespace tavrel::testing
