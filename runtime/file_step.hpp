// The steps a host file call can fail at: one host failure code means different
// failures at different steps (a missing path on the way, a missing file at its end).
#pragma once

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

}  // namespace tavrel
