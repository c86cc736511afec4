// What one run works with: the console model, the file table, where keys come
// from and where the model is shown. main wires it to the host; tests to fakes.
#pragma once

#include "runtime/files/files.hpp"
#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

struct Session {
  Console& console;
  FileTable& files;
  KeySource& keys;
  Display& display;
};

}  // namespace tavrel
