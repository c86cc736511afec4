// The byte a source ends in front of: the file table stops a sequential input
// there, and the conversion kernel stops in front of it within a block.
#pragma once

#include <cstdint>

namespace tavrel {

inline constexpr std::uint8_t end_mark = 0x1A;

}  // namespace tavrel
