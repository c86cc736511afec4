// The UTF-16 kernel with AVX2: 16 units a step. Commas become TABs with one
// 16-bit compare and a blend; the quotes of each 16-byte lane (eight units) are
// packed out by one shuffle whose order comes from a table indexed by the
// lane's quote bits. Chunks without a quote are stored whole, and the same pass
// looks for the 001A unit, so the frame has only the last few units to search.
// As in the byte version, the functions carry their target themselves.
#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <array>

namespace tavrel::kernel_shared {
namespace {

constexpr std::size_t step = 32;
constexpr std::size_t lane = 16;
constexpr std::size_t unit = 2;
constexpr std::size_t chunk = 4 * step;

using LaneOrder = std::array<std::uint8_t, lane>;

// For each pattern of quotes among eight units (bit j set: unit j is a
// quote), the byte positions of the kept units in order, then zeros.
constexpr std::array<LaneOrder, 256> make_keep_table() {
  std::array<LaneOrder, 256> table{};
  for (unsigned quotes = 0; quotes < 256; ++quotes) {
    std::size_t kept = 0;
    for (unsigned j = 0; j < lane / unit; ++j) {
      if (quotes >> j & 1) continue;
      table[quotes][kept++] = static_cast<std::uint8_t>(unit * j);
      table[quotes][kept++] = static_cast<std::uint8_t>(unit * j + 1);
    }
  }
  return table;
}

alignas(64) constexpr auto keep_units = make_keep_table();

struct Units {
  __m256i commas;
  __m256i quotes;
  __m256i tabs;
  __m256i marks;
};

__attribute__((target("avx2,popcnt"))) inline __m256i converted(const Units& u, __m256i units) {
  return _mm256_blendv_epi8(units, u.tabs, _mm256_cmpeq_epi16(units, u.commas));
}

// Packs the kept units of one step to out, a lane a store; each store writes
// sixteen bytes and only the kept ones count.
__attribute__((target("avx2,popcnt"))) inline std::size_t pack32(__m256i units, __m256i quote_at,
                                                                 std::uint8_t* out) {
  // One byte a unit: the lower lane's quotes in bits 0 to 7, the upper's in 16 to 23.
  const auto bits = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_packs_epi16(quote_at, _mm256_setzero_si256())));
  const unsigned lower = bits & 0xFF;
  const unsigned upper = bits >> 16 & 0xFF;
  const __m256i order =
      _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(keep_units[upper].data())),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(keep_units[lower].data())));
  const __m256i packed = _mm256_shuffle_epi8(units, order);
  const std::size_t upper_at = lane - unit * static_cast<std::size_t>(__builtin_popcount(lower));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + upper_at), _mm256_extracti128_si256(packed, 1));
  return step - unit * static_cast<std::size_t>(__builtin_popcount(bits));
}

}  // namespace

__attribute__((target("avx2,popcnt"))) Stretch translate_units_avx2(const std::uint8_t* in,
                                                                    std::size_t n,
                                                                    std::uint8_t* out,
                                                                    UnitOrder order) {
  const UnitValues v = unit_values(order);
  const Units u{_mm256_set1_epi16(static_cast<short>(v.comma)),
                _mm256_set1_epi16(static_cast<short>(v.quote)),
                _mm256_set1_epi16(static_cast<short>(v.tab)),
                _mm256_set1_epi16(static_cast<short>(v.mark))};
  std::size_t i = 0;
  std::size_t w = 0;
  // The whole chunk is loaded before anything is stored, and every store ends
  // within its step: never past out + n, and never over a byte not yet read.
  for (; n - i >= chunk; i += chunk) {
    __m256i units[chunk / step];
    __m256i quote_at[chunk / step];
    __m256i any_quote = _mm256_setzero_si256();
    __m256i any_mark = _mm256_setzero_si256();
    for (std::size_t k = 0; k < chunk / step; ++k) {
      units[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + k * step));
      quote_at[k] = _mm256_cmpeq_epi16(units[k], u.quotes);
      any_quote = _mm256_or_si256(any_quote, quote_at[k]);
      any_mark = _mm256_or_si256(any_mark, _mm256_cmpeq_epi16(units[k], u.marks));
    }
    if (!_mm256_testz_si256(any_mark, any_mark)) break;  // the frame goes on from here
    if (_mm256_testz_si256(any_quote, any_quote)) {
      for (std::size_t k = 0; k < chunk / step; ++k, w += step) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + w), converted(u, units[k]));
      }
      continue;
    }
    for (std::size_t k = 0; k < chunk / step; ++k) {
      w += pack32(converted(u, units[k]), quote_at[k], out + w);
    }
  }
  return {i, w};
}

}  // namespace tavrel::kernel_shared

#else

namespace tavrel::kernel_shared {

Stretch translate_units_avx2(const std::uint8_t*, std::size_t, std::uint8_t*, UnitOrder) {
  return {};
}

}  // namespace tavrel::kernel_shared

#endif
