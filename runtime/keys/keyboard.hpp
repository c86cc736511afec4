// Where keys come from: the terminal, piped standard input, or a test's script.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/keys/key_codes.hpp"

namespace tavrel {

// Keys that came and were never read: how many, and the first few as their
// code page 437 bytes.
struct UnreadKeys {
  std::size_t count = 0;
  std::string first;
  bool more = false;  // the count stopped at its bound with more still coming
};

// What a screen's key source asks of the screen it reads from.
struct ScreenKeyHooks {
  std::function<void()> before_wait;  // draws the model before every blocking wait
  std::function<void()> resized;      // the screen changed size: draw it all again
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks (in the kernel, not by spinning) until a key arrives. When the key
  // input runs out or a signal arrives, it ends the run instead of returning.
  virtual KeyCode wait_key() = 0;
  // Throws away the keys already typed.
  virtual void discard_waiting() = 0;
  // The keys that have come and were not read, as far as they are there
  // without waiting; only piped keys are counted (a terminal's typed-ahead
  // keys are thrown away at the end, unseen).
  virtual UnreadKeys unread_keys(std::size_t first_few) {
    static_cast<void>(first_few);
    return {};
  }
};

}  // namespace tavrel
