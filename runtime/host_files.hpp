// What the file table asks of the host: a folder to open full names in, an owned
// handle per open file, and the calls made on it. Each backend defines the types
// in its own host_file_types.hpp, which the build puts on the include path:
//   HostError     the host's failure code, 0 for none
//   HostHandle    owns one open file: moves, never copies, closes quietly when dropped
//   FileIdentity  which host file a handle reaches, whatever names led there
//   HostFile      a file just opened: {HostHandle fd; FileIdentity identity;
//                 bool read_only; bool created}
//   HostFolder    HostFolder(drive_c_path, calls); HostFile open(full_name, mode) const,
//                 every failure raised; CurrentFolders current_folders() const, where
//                 names without a drive or a folder from the root start
//   SystemCalls   what the calls below go through
// and implements the functions declared here.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

#include "host_file_types.hpp"
#include "runtime/fatal.hpp"
#include "runtime/file_step.hpp"
#include "runtime/files.hpp"

namespace tavrel {

// The one table from the host's failure codes to the program's error numbers.
ErrorNumber error_for(HostError error, FileStep s);
[[noreturn]] void raise_host_error(HostError error, FileStep s,
                                   RaisedAt where = {__builtin_FILE(), __builtin_LINE()});

// Handle calls, each through the system calls given. Each gives back the
// host's code of a failure (0 for success), so that the caller can close the
// file before raising; a call the host may interrupt is retried.
HostError lock_file(const SystemCalls& calls, HostHandle& fd, FileMode mode);
struct ReadResult {
  std::size_t bytes = 0;  // 0 only at the physical end
  HostError error = 0;
};
ReadResult read_some(const SystemCalls& calls, const HostHandle& fd, std::span<std::uint8_t> into);
// Every byte or a failure: a write that stops short counts as a full disk.
HostError write_all(const SystemCalls& calls, const HostHandle& fd,
                    std::span<const std::uint8_t> bytes);
HostError cut_to_zero(const SystemCalls& calls, const HostHandle& fd);
struct LengthResult {
  std::int64_t bytes = 0;
  HostError error = 0;
};
// The size the file system reports, in one call; the position does not move.
LengthResult length_of(const SystemCalls& calls, const HostHandle& fd);
// Closes now and gives the close's failure (0 when it went well).
HostError close_file(const SystemCalls& calls, HostHandle& fd);
// Hints for the file table: whether an output's blocks may go to disk from a
// thread of their own, and that a source is read once from start to end.
bool writer_thread_can_overlap(const SystemCalls& calls);
void advise_sequential(const SystemCalls& calls, const HostHandle& fd);

// Starts an output's writer thread so that the program's own interruptions
// keep reaching the main thread; throws std::system_error when none can be had.
std::thread start_writer_thread(std::function<void()> body);

}  // namespace tavrel
