// Keys handed over in advance, for tests: the run ends when they run out, as it
// does when piped standard input ends.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "runtime/keys/keyboard.hpp"

namespace tavrel {

class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyCode> keys) : keys_(keys) {}
  // Every byte of the text is one ordinary key.
  explicit ScriptedKeys(std::string_view typed);

  void add(KeyCode key) { keys_.push_back(key); }
  void add(std::string_view typed);
  std::size_t left() const { return keys_.size(); }

  KeyCode wait_key() override;
  void discard_waiting() override { keys_.clear(); }

 private:
  std::deque<KeyCode> keys_;
};

}  // namespace tavrel
