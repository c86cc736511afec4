// FNV-1a, 32 bits, folded to 16.
#include "runtime/text/name_hash.hpp"

namespace tavrel {

std::uint16_t name_hash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // Through uint8_t a byte above 7Fh enters as itself; a signed char would spread its sign
    // upwards.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace tavrel
