// Keys handed over in advance, ending the run when they run out.
#include "tests/scripted_keys.hpp"

#include "runtime/endings/ending.hpp"

namespace tavrel {

ScriptedKeys::ScriptedKeys(std::string_view typed) { add(typed); }

void ScriptedKeys::add(std::string_view typed) {
  // Unsigned, so that byte E9h becomes 233 and not a negative code.
  for (unsigned char c : typed) keys_.push_back(static_cast<KeyCode>(c));
}

KeyCode ScriptedKeys::wait_key() {
  if (keys_.empty()) end_keys_ran_out();
  const KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace tavrel
