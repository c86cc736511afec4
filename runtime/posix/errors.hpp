// The one table from errno to the program's error numbers, step by step.
#pragma once

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/file_step.hpp"

namespace tavrel {

ErrorNumber error_for(int error, FileStep s);
[[noreturn]] void raise_host_error(int error, FileStep s,
                                   RaisedAt where = {__builtin_FILE(), __builtin_LINE()});

// A start folder that could not be opened is a drive whose current folder
// cannot be read, unless the table says the machine itself failed (memory, the
// device, the disk).
ErrorNumber start_folder_error(int error);

}  // namespace tavrel
