// The GetLastError table, checked on every host.
#include "runtime/windows/errors.hpp"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

struct Case {
  std::uint32_t last_error;
  FileStep step;
  ErrorNumber number;
};

const Case cases[] = {
    {2, FileStep::open_input, file_not_found},
    {2, FileStep::create_output, file_not_found},
    {2, FileStep::folder, path_not_found},  // a missing folder reported as a missing file
    {3, FileStep::open_input, path_not_found},
    {15, FileStep::open_output, path_not_found},  // invalid drive
    {5, FileStep::open_output, path_file_access_error},
    {5, FileStep::lock, path_file_access_error},
    {112, FileStep::write, disk_full},
    {39, FileStep::write, disk_full},          // handle disk full
    {19, FileStep::write, permission_denied},  // write protect
    {32, FileStep::lock, permission_denied},   // sharing violation
    {33, FileStep::read, permission_denied},   // lock violation
    {4, FileStep::open_input, too_many_files},
    {267, FileStep::open_input, device_unavailable},  // a folder
    {1117, FileStep::read, device_io_error},          // any other: here an I/O device error
    {87, FileStep::close, device_io_error},
    {5, FileStep::position, bad_record_number},  // a refused position request is always 63
    {87, FileStep::position, bad_record_number},
};

TEST(HostErrors, EachSystemErrorGivesItsNumberAtItsStep) {
  for (const auto& c : cases) {
    EXPECT_EQ(error_for(c.last_error, c.step), c.number)
        << "error " << c.last_error << " at step " << static_cast<int>(c.step);
  }
}

}  // namespace
}  // namespace tavrel
