// The program's error numbers: the failures its own operations raise, and the
// start-up class. Each is reported with its message (messages.hpp) and ends the
// run with its number as the exit code where that fits in eight bits.
#pragma once

#include <cstdint>

namespace tavrel {

using ErrorNumber = std::uint16_t;

// Failures the program's own operations raise, and the start-up class.
enum Error : ErrorNumber {
  illegal_function_call = 5,
  out_of_memory = 7,
  device_fault = 25,
  file_not_found = 53,
  file_already_open = 55,
  device_io_error = 57,
  disk_full = 61,
  bad_record_number = 63,
  bad_file_name = 64,
  too_many_files = 67,
  device_unavailable = 68,
  permission_denied = 70,
  disk_not_ready = 71,
  disk_media_error = 72,
  path_file_access_error = 75,
  path_not_found = 76,
  out_of_stack_space = 0x9007,
  startup_dos_version = 0x9800,
  startup_initialization = 0x9801,
  startup_out_of_memory = 0x9802,
  startup_memory_arena = 0x9803,
  startup_far_heap = 0x9804,
};

// Numbers at and above this one are start-up failures: no location, no key prompt.
inline constexpr ErrorNumber first_startup_error = 0x9800;

}  // namespace tavrel
