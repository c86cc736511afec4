// The key sources, both in keys.cpp: the keys typed on the Windows console
// (key-down input events through the virtual-key table, one blocking wait on the
// input and the control event), and standard input as piped keys.
#pragma once

#include <memory>

#include "runtime/keys/keyboard.hpp"
#include "runtime/keys/piped_keys.hpp"

namespace tavrel {

// input is the console's input handle (CONIN$), already in the mode the run
// needs (processed input off, window input on); the caller owns it.
std::unique_ptr<KeySource> console_keys(void* input, ScreenKeyHooks hooks);

// Standard input that is not the console, as the pipe that piped keys are read
// from. Reads block, and the wait is a read; a control event cuts a blocked
// read short (see interruptions.cpp).
std::unique_ptr<KeyPipe> stdin_pipe();

// How piped keys are read: as UTF-8 where the console's input code page says
// so, as the locale says it on Linux.
PipedText piped_text_of_code_page();

}  // namespace tavrel
