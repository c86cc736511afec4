// Where keys come from: the terminal, piped standard input, or a test's script.
#pragma once

#include "runtime/key_codes.hpp"

namespace tavrel {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks (in the kernel, not by spinning) until a key arrives. When the key
  // input runs out or a signal arrives, it ends the run instead of returning.
  virtual KeyCode wait_key() = 0;
  // Throws away the keys already typed.
  virtual void discard_waiting() = 0;
};

}  // namespace tavrel
