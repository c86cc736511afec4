// The one table from errno to the program's error numbers.
#include "runtime/posix/errors.hpp"

#include <cerrno>

namespace tavrel {
namespace {

using Steps = unsigned;
constexpr Steps step(FileStep s) { return 1u << static_cast<unsigned>(s); }
constexpr Steps any_step = ~Steps{0};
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
    // Whatever the call, a folder's listing among them.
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
    case FileStep::position: break;
  }
  return path_file_access_error;
}

ErrorNumber table_error(int error, FileStep s) {
  for (const auto& rule : errno_rules) {
    if (rule.code == error && (rule.steps & step(s))) return rule.number;
  }
  return default_error(s);
}

}  // namespace

ErrorNumber error_for(int error, FileStep s) { return host_error_number(error, s, table_error); }

ErrorNumber start_folder_error(int error) {
  const ErrorNumber number = error_for(error, FileStep::folder);
  const bool refused =
      number == path_not_found || number == path_file_access_error || number == permission_denied;
  return refused ? ErrorNumber{device_unavailable} : number;
}

}  // namespace tavrel
