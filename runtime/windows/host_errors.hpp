// The one table from a Windows system error (GetLastError) to the program's
// error numbers, and the steps a file call can fail at. Pure, without
// <windows.h>, so that the table is tested on every host.
#pragma once

#include <cstdint>

#include "runtime/fatal.hpp"

namespace tavrel {

// The same steps as the POSIX side's: one system error can mean different
// failures at different steps (a missing file is 53, a refused position 63).
enum class FileStep {
  folder,         // a folder on the way
  open_input,     // opening an existing file to read it
  open_output,    // opening an existing file to write it
  create_output,  // creating a missing output file
  lock,           // taking the file with its sharing mode
  read,
  write,
  close,
  position,
};

ErrorNumber error_for(std::uint32_t last_error, FileStep step);
[[noreturn]] void raise_host_error(std::uint32_t last_error, FileStep step,
                                   RaisedAt where = {__builtin_FILE(), __builtin_LINE()});

}  // namespace tavrel
