// The Windows types the file table is built on (see runtime/host/host_files.hpp).
#pragma once

#include <cstdint>

#include "runtime/windows/folder.hpp"
#include "runtime/windows/handle.hpp"

namespace tavrel {

// A failure as the host gives it: GetLastError's code.
using HostError = std::uint32_t;
using HostHandle = UniqueHandle;

}  // namespace tavrel
