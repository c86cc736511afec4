// The one table from a Windows system error (GetLastError) to the program's
// error numbers. Pure, without <windows.h>, so that the table is tested on every
// host.
#pragma once

#include <cstdint>

#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/file_step.hpp"

namespace tavrel {

ErrorNumber error_for(std::uint32_t last_error, FileStep step);

}  // namespace tavrel
