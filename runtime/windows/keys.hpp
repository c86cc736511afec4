// Keys typed on the Windows console: key-down input events through the
// virtual-key table, one blocking wait on the input and the control event.
#pragma once

#include <functional>
#include <memory>

#include "runtime/keyboard.hpp"

namespace tavrel {

struct ConsoleKeyHooks {
  std::function<void()> before_wait;  // draws the model before every blocking wait
  std::function<void()> resized;      // the screen buffer changed size: draw it all again
};

// input is the console's input handle (CONIN$), already in the mode the run
// needs (processed input off, window input on); the caller owns it.
std::unique_ptr<KeySource> console_keys(void* input, ConsoleKeyHooks hooks);

}  // namespace tavrel
