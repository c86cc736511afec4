// The keys typed on a screen: the one wait every host's screen keys share.
#pragma once

#include <optional>
#include <utility>

#include "runtime/keys/keyboard.hpp"

namespace tavrel {

// Waits for a key as every host does: what has interrupted the run ends it, a
// key already waiting is taken, and otherwise the model is drawn and the wait
// sleeps until input comes. Input that is gone for good ends the run too. The
// backend gives only its own calls.
class TypedKeys : public KeySource {
 public:
  explicit TypedKeys(ScreenKeyHooks hooks) : hooks_(std::move(hooks)) {}
  KeyCode wait_key() final;

 protected:
  const ScreenKeyHooks& hooks() const { return hooks_; }

 private:
  // The signal number of what has interrupted the run, or 0.
  virtual int pending_interruption() const = 0;
  // The next key if one is waiting; never waits.
  virtual std::optional<KeyCode> poll_key() = 0;
  // Sleeps in the host until input may have come or something wakes it;
  // false when the input is gone for good.
  virtual bool sleep_until_input() = 0;
  // Ends the run for input that is gone, when nothing interrupted it.
  [[noreturn]] virtual void end_input_gone() = 0;

  ScreenKeyHooks hooks_;
};

}  // namespace tavrel
