// The one table from errno to the program's error numbers, step by step.
#pragma once

#include "runtime/endings/error_numbers.hpp"
// error_for(errno, step), this table, is declared by the seam, with the raise
// over it that is the same on every host.
#include "runtime/host/host_files.hpp"

namespace tavrel {

// A start folder that could not be opened is a drive whose current folder
// cannot be read, unless the table says the machine itself failed (memory, the
// device, the disk).
ErrorNumber start_folder_error(int error);

}  // namespace tavrel
