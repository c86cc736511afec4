// The errno table, and what a start folder that cannot be opened is.
#include "runtime/posix/errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavrel {
namespace {

TEST(Errors, EachErrnoGivesItsNumberAtItsStep) {
  struct Case {
    int error;
    FileStep step;
    ErrorNumber number;
  };
  const Case cases[] = {
      {ENOENT, FileStep::folder, path_not_found},
      {ENOENT, FileStep::open_input, file_not_found},
      {ENOENT, FileStep::create_output, file_not_found},
      {ENOTDIR, FileStep::open_output, path_not_found},
      {EXDEV, FileStep::folder, path_file_access_error},  // a link that leads out
      {EACCES, FileStep::lock, permission_denied},
      {EACCES, FileStep::open_input, path_file_access_error},
      {EPERM, FileStep::write, path_file_access_error},
      {EAGAIN, FileStep::lock, permission_denied},
      {EROFS, FileStep::create_output, permission_denied},
      {ENOSPC, FileStep::create_output, too_many_files},  // no room for a new entry
      {EDQUOT, FileStep::create_output, too_many_files},
      {ENOSPC, FileStep::write, disk_full},
      {EFBIG, FileStep::write, disk_full},
      {EIO, FileStep::read, device_io_error},
      {ENOMEM, FileStep::folder, out_of_memory},
      {ENXIO, FileStep::open_input, device_unavailable},
      {EISDIR, FileStep::open_output, device_unavailable},
      {EMFILE, FileStep::open_input, too_many_files},
      {EIO, FileStep::position, bad_record_number},  // a refused position request is always 63
      {ENOMEM, FileStep::position, bad_record_number},
      {EINVAL, FileStep::folder, path_not_found},  // any other: the step's own
      {EINVAL, FileStep::open_input, file_not_found},
      {EINVAL, FileStep::open_output, too_many_files},
      {EINVAL, FileStep::lock, permission_denied},
      {EINVAL, FileStep::close, path_file_access_error},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_for(c.error, c.step), c.number)
        << "errno " << c.error << " at step " << static_cast<int>(c.step);
  }
}

// Not there or refused, it cannot be read (68); the machine's own failures
// keep their numbers.
TEST(Errors, AStartFolderThatCannotBeOpened) {
  struct Case {
    int error;
    ErrorNumber number;
  };
  const Case cases[] = {
      {ENOENT, device_unavailable}, {ENOTDIR, device_unavailable}, {EACCES, device_unavailable},
      {ELOOP, device_unavailable},  {EBUSY, device_unavailable},   {ENOMEM, out_of_memory},
      {EIO, device_io_error},       {EMFILE, too_many_files},
  };
  for (const auto& c : cases) EXPECT_EQ(start_folder_error(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace tavrel
