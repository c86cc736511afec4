// The POSIX types the file table is built on (see runtime/host/host_files.hpp).
#pragma once

#include "runtime/posix/folder.hpp"
#include "runtime/posix/handle.hpp"

namespace tavrel {

// A failure as the host gives it: an errno.
using HostError = int;
using HostHandle = UniqueFd;

}  // namespace tavrel
