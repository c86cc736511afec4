// What the file table asks of the host: a folder to open full names in, an owned
// handle per open file, and the calls made on it. Each backend defines the types
// in its own host_file_types.hpp, which the build picks in backend_file_types.hpp
// (configured from backend_file_types.hpp.in); the concepts below say what they
// must be, and the backend implements the functions declared here.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/backend_file_types.hpp"
#include "runtime/host/file_mode.hpp"
#include "runtime/host/file_step.hpp"
#include "runtime/names/full_name.hpp"
#include "runtime/names/short_names.hpp"

namespace tavrel {

// The one table from the host's failure codes to the program's error numbers,
// the backend's own; the failure it raises, where the failing call was made.
ErrorNumber error_for(HostError error, FileStep s);
[[noreturn]] inline void raise_host_error(HostError error, FileStep s,
                                          RaisedAt where = {__builtin_FILE(), __builtin_LINE()}) {
  raise_error(error_for(error, s), where);
}

// Handle calls on the files that drive opened. Each gives back the
// host's code of a failure (0 for success), so that the caller can close the
// file before raising; a call the host may interrupt is retried.
HostError lock_file(const HostFolder& drive, HostHandle& fd, FileMode mode);
struct ReadResult {
  std::size_t bytes = 0;  // 0 only at the physical end
  HostError error = 0;
};
ReadResult read_some(const HostFolder& drive, const HostHandle& fd, std::span<std::uint8_t> into);
// Every byte or a failure: a write that stops short counts as a full disk.
HostError write_all(const HostFolder& drive, const HostHandle& fd,
                    std::span<const std::uint8_t> bytes);
HostError cut_to_zero(const HostFolder& drive, const HostHandle& fd);
struct LengthResult {
  std::int64_t bytes = 0;
  HostError error = 0;
};
// The size the file system reports, in one call; the position does not move.
LengthResult length_of(const HostFolder& drive, const HostHandle& fd);
// Closes now and gives the close's failure (0 when it went well).
HostError close_file(const HostFolder& drive, HostHandle& fd);
// Hints for the file table: whether an output's blocks may go to disk from a
// thread of their own, and that a source is read once from start to end.
bool writer_thread_can_overlap(const HostFolder& drive);
void advise_sequential(const HostFolder& drive, const HostHandle& fd);

// A file's buffer, owned; null when memory has run out. A buffer filled once
// from start to end (a whole source read at once) takes fresh pages for every
// byte it holds, which cost more than the bytes: the host may back such a one
// with larger pages, and then says how much it mapped for it.
struct BufferRelease {
  std::size_t mapped = 0;  // 0: the buffer is from the free store
  void operator()(std::uint8_t* bytes) const;
};
using BlockBuffer = std::unique_ptr<std::uint8_t[], BufferRelease>;
BlockBuffer new_block_buffer(std::size_t size, bool filled_once);

// Starts an output's writer thread so that the program's own interruptions
// keep reaching the main thread; throws std::system_error when none can be had.
std::thread start_writer_thread(std::function<void()> body);

// The host's failure code, 0 for none.
template <typename Error>
concept HostErrorCode = std::integral<Error>;

// Owns one open file: moves, never copies, closes quietly when dropped, and
// says whether it holds one.
template <typename Handle>
concept OwningHandle =
    std::default_initializable<Handle> && std::movable<Handle> && !std::copyable<Handle> &&
    std::constructible_from<bool, const Handle&>;

// A file just opened: its handle, which host file it reaches whatever names led
// there, whether it may only be read, and whether this open made it.
template <typename File>
concept OpenedHostFile = std::movable<File> && requires(File file) {
  requires OwningHandle<decltype(file.fd)>;
  requires std::equality_comparable<decltype(file.identity)>;
  { file.read_only } -> std::convertible_to<bool>;
  { file.created } -> std::convertible_to<bool>;
};

// Drive C:, built by the backend (Folder(path) for the start folder): it opens
// full names, every failure raised; it lists its entries and finds the host
// path of a folder; and it says where names without a drive or a folder from
// the root start.
template <typename Folder>
concept DriveFolder = std::move_constructible<Folder> &&
    std::constructible_from<Folder, std::string> &&
    requires(const Folder& folder, std::string_view full_name, FileMode mode) {
  requires OpenedHostFile<decltype(folder.open(full_name, mode))>;
  { folder.entries() } -> std::same_as<std::vector<FolderEntry>>;
  { folder.host_path(full_name) } -> std::same_as<std::string>;
  { folder.current_folders() } -> std::same_as<CurrentFolders>;
};

static_assert(HostErrorCode<HostError>);
static_assert(OwningHandle<HostHandle>);
static_assert(OpenedHostFile<HostFile>);
static_assert(DriveFolder<HostFolder>);

}  // namespace tavrel
