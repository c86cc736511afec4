// Whether tigetstr found a string capability.
#pragma once

namespace tavrel {

// tigetstr marks a name that is no string capability with (char*)-1.
inline bool has_string(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace tavrel
