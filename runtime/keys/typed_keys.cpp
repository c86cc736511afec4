// The wait for a typed key.
#include "runtime/keys/typed_keys.hpp"

#include "runtime/endings/interruptions.hpp"

namespace tavrel {

KeyCode TypedKeys::wait_key() {
  for (;;) {
    end_if_interrupted(pending_interruption());
    if (auto key = poll_key()) return *key;
    if (hooks_.before_wait) hooks_.before_wait();
    // Waking may bring no key, so true only starts another round.
    if (!sleep_until_input()) {
      // An interruption that came during the sleep must end the run before lost input does.
      end_if_interrupted(pending_interruption());
      end_input_gone();
    }
  }
}

}  // namespace tavrel
