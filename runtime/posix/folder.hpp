// The POSIX host files: drive C: as a host folder, how a full name is found in
// it, and every system call made on a file descriptor. Nothing above this header
// sees errno: it turns into an error number in one table.
#pragma once

#include "runtime/host_files.hpp"
