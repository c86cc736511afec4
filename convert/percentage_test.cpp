// The percentage against two independent checks: the x87 extended format itself
// where long double is that format, and exact rational bounds everywhere.
#include "convert/percentage.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace tavrel {
namespace {

// A GNU extension (GCC and clang), as in the code under test.
__extension__ using u128 = unsigned __int128;

constexpr bool long_double_is_extended = LDBL_MANT_DIG == 64;

int by_long_double(std::uint64_t count, std::int64_t length) {
  const long double quotient = static_cast<long double>(count) / static_cast<long double>(length);
  return static_cast<int>(std::floor(quotient * 100.0L));
}

// Two roundings to 64 bits move 100 * count / length by less than 2^-62 of
// itself, so the answer is the exact whole part except beside a whole number.
void expect_within_rational_bounds(std::uint64_t count, std::int64_t length, int p) {
  const u128 scaled = u128{count} * 100;
  const auto l = static_cast<u128>(length);
  const auto exact = static_cast<int>(scaled / l);
  const u128 above = scaled % l;  // (100 count / length - exact) * length
  const bool near_below = (above << 62) <= scaled;
  const bool near_above = ((l - above) << 62) <= scaled;
  if (!near_below && !near_above) {
    EXPECT_EQ(p, exact) << count << " of " << length;
  } else {
    EXPECT_GE(p, exact - 1) << count << " of " << length;
    EXPECT_LE(p, exact + 1) << count << " of " << length;
  }
}

TEST(Percentage, AHundredByteSourceShows52And58Twice) {
  std::vector<int> shown;
  for (std::uint64_t k = 1; k <= 100; ++k) shown.push_back(percentage(k, 100));
  std::vector<int> expected;
  for (int k = 1; k <= 100; ++k) expected.push_back(k == 53 ? 52 : k == 59 ? 58 : k);
  EXPECT_EQ(shown, expected);
}

TEST(Percentage, GuardsAndFixedPoints) {
  struct Case {
    std::uint64_t count;
    std::int64_t length;
    int percent;
  };
  const Case cases[] = {
      {0, 100, 0},
      {1, 1, 100},
      {5, 0, 100},  // a source that shrank to nothing while it was read
      {0, 0, 100},
      {7, -1, 100},
      {300, 200, 100},  // shrank below the count
      {1, INT64_MAX, 0},
      {INT64_MAX - 1, INT64_MAX, 99},
      {(1ull << 24) + 1, 1ll << 25, 50},         // past where a single-precision count stops
      {(1ull << 31) + 7, (1ll << 32) + 14, 50},  // past where a 32-bit length goes negative
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentage(c.count, c.length), c.percent) << c.count << " of " << c.length;
  }
}

TEST(Percentage, ShownAsABlankTheDigitsAndABlank) {
  EXPECT_EQ(percentage_text(45), " 45 ");
  EXPECT_EQ(percentage_text(0), " 0 ");
  EXPECT_EQ(percentage_text(100), " 100 ");
}

// Lengths of every size, counts anywhere below them, and counts that make the
// exact value a whole number: there the two roundings decide.
std::vector<std::pair<std::uint64_t, std::int64_t>> sample_pairs() {
  std::mt19937_64 rng(3);
  std::vector<std::pair<std::uint64_t, std::int64_t>> pairs;
  for (int i = 0; i < 200000; ++i) {
    const int bits = std::uniform_int_distribution<int>(1, 63)(rng);
    const auto length = static_cast<std::int64_t>(
        std::uniform_int_distribution<std::uint64_t>(1, (std::uint64_t{1} << bits) - 1)(rng));
    const auto count = std::uniform_int_distribution<std::uint64_t>(0, length - 1)(rng);
    pairs.push_back({count, length});
  }
  for (std::int64_t hundreds = 1; hundreds < 3000; ++hundreds) {
    for (std::int64_t k = 1; k < 100; ++k) {
      const std::int64_t length = hundreds * 100;
      pairs.push_back({static_cast<std::uint64_t>(length / 100 * k), length});
      pairs.push_back({static_cast<std::uint64_t>(length / 100 * k - 1), length});
    }
  }
  for (std::int64_t k = 1; k < 100; ++k) {
    const std::int64_t length = (std::int64_t{1} << 62) / 100 * 100;
    pairs.push_back({static_cast<std::uint64_t>(length / 100 * k), length});
  }
  return pairs;
}

TEST(Percentage, AgreesWithTheExtendedFormat) {
  if (!long_double_is_extended) GTEST_SKIP() << "long double is not the 64-bit-significand format";
  for (const auto& [count, length] : sample_pairs()) {
    ASSERT_EQ(percentage(count, length), by_long_double(count, length))
        << count << " of " << length;
  }
}

TEST(Percentage, StaysWithinExactRationalBounds) {
  for (const auto& [count, length] : sample_pairs()) {
    expect_within_rational_bounds(count, length, percentage(count, length));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tavrel
