// For tests: a temporary folder as the file table's start folder on either
// host. On POSIX it is drive C:; on Windows the files are on the real drives,
// so the folder becomes the current one, where names without a folder go.
#pragma once

#include "runtime/host/host_files.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel::testing {

// The process stays in the folder until the folder is removed.
HostFolder start_folder(const TempFolder& folder);

}  // namespace tavrel::testing
