// The one 16-bit hash of a name: FNV-1a over its bytes, the two halves folded
// together. Fixed, the same in every build and on every host: an alias typed
// today must open the same file tomorrow, and a failure's location must read
// the same in every build.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrel {

std::uint16_t name_hash(std::string_view name);

}  // namespace tavrel
