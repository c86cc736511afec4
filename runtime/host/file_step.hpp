// The steps a host file call can fail at: one host failure code means different
// failures at different steps (a missing path on the way, a missing file at its end).
#pragma once

#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/file_mode.hpp"

namespace tavrel {

enum class FileStep {
  folder,         // entering or listing a folder on the way
  open_input,     // opening an existing file to read it
  open_output,    // opening an existing file to write it
  create_output,  // creating a missing output file
  lock,
  read,
  write,
  close,
  position,
};

// The step an open fails at: reading an input, or writing an output that was
// there already or is being made.
inline FileStep opening_step(FileMode mode, bool create) {
  if (mode == FileMode::sequential_input) return FileStep::open_input;
  return create ? FileStep::create_output : FileStep::open_output;
}

// The number a host's failure code means at a step: first the rule every host
// shares, that a refused position request is always 63, then the host's table.
template <typename Code>
ErrorNumber host_error_number(Code code, FileStep step, ErrorNumber (*table)(Code, FileStep)) {
  return step == FileStep::position ? ErrorNumber{bad_record_number} : table(code, step);
}

}  // namespace tavrel
