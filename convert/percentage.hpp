// The percentage on the progress line, worked out as the x87 extended format
// would: count / length rounded to a 64-bit significand (nearest, ties to even),
// times 100 rounded again the same way, then the whole part toward minus
// infinity. Done with exact integer arithmetic, so every platform shows the same
// numbers, down to the 52 and the 58 that a 100-byte source shows twice.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// Count and length are 64-bit: a single-precision count stops growing at 2^24,
// and a 32-bit length goes negative past 2 GiB. A length of 0 or one below the
// count (a source that shrank while it was read) gives 100.
int percentage(std::uint64_t count, std::int64_t length);

// As the progress line writes it: a blank for the sign, the digits, a blank (" 45 ").
std::string percentage_text(int percent);

}  // namespace tavrel
