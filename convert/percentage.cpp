// The two roundings of the percentage, each done on an exact integer significand.
#include "convert/percentage.hpp"

#include <bit>

namespace tavrel {
namespace {

// A GNU extension (GCC and clang): the 64-by-64-bit products and the shifted
// numerators need 128 bits.
__extension__ using u128 = unsigned __int128;

constexpr int significand_bits = 64;

// A positive value significand / 2^scale.
struct Binary {
  u128 significand;
  int scale;
};

// std::bit_width gives int as C++20 has it, or the argument's type as libstdc++ 12 has it.
int bit_width(std::uint64_t x) { return static_cast<int>(std::bit_width(x)); }

int bit_width(u128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high ? 64 + bit_width(high) : bit_width(static_cast<std::uint64_t>(x));
}

// Rounds quotient + remainder / divisor to an integer, ties to even.
u128 round_half_even(u128 quotient, u128 remainder, u128 divisor) {
  const u128 twice = remainder * 2;
  if (twice > divisor || (twice == divisor && (quotient & 1))) ++quotient;
  return quotient;
}

// count / length to a 64-bit significand. The numerator is shifted so that the
// quotient has 64 or 65 bits; at most 64 + 63 bits are ever held.
Binary rounded_quotient(std::uint64_t count, std::uint64_t length) {
  int scale = significand_bits - bit_width(count) + bit_width(length);
  u128 numerator = u128{count} << scale;
  if (bit_width(numerator / length) > significand_bits) {
    numerator >>= 1;  // exact: scale is at least 1 here
    --scale;
  }
  return {round_half_even(numerator / length, numerator % length, length), scale};
}

// x to a 64-bit significand.
Binary rounded(Binary x) {
  const int excess = bit_width(x.significand) - significand_bits;
  if (excess <= 0) return x;
  const u128 unit = u128{1} << excess;
  return {round_half_even(x.significand >> excess, x.significand & (unit - 1), unit),
          x.scale - excess};
}

// Toward minus infinity. The value lies in (0, 100), so the scale is always positive.
int whole_part(Binary x) { return static_cast<int>(x.significand >> x.scale); }

}  // namespace

int percentage(std::uint64_t count, std::int64_t length) {
  if (length <= 0 || count >= static_cast<std::uint64_t>(length)) return 100;
  if (count == 0) return 0;
  const Binary quotient = rounded_quotient(count, static_cast<std::uint64_t>(length));
  const Binary product = rounded({quotient.significand * 100, quotient.scale});
  return whole_part(product);
}

std::string percentage_text(int percent) {
  std::string text(1, ' ');
  text += std::to_string(percent);
  text += ' ';
  return text;
}

}  // namespace tavrel
